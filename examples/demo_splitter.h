/* The demo's splitter page, for the demo's gallery of pages. */
#ifndef KETREL_DEMO_SPLITTER_H
#define KETREL_DEMO_SPLITTER_H

class group;

// A horizontal splitter whose boundary the user drags (button 3 on the gap
// resets it): on the left a scrolled view of a large drawing, on the right
// a column of buttons that draw it anew.  Built on the first call; the page
// and everything in it live until the program ends.
group *demoSplitterPage();

#endif
