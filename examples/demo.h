/* The demo's gallery pages.  A page is an object that holds its controls
 * as members, lays them out in `page` (the group its tab shows) and wires
 * them to each other with callbacks and value links, all through the
 * public API.  demo.cpp lists the pages in a table and puts them on the
 * tabbed card of the main window.  A page declares its groups after the
 * gadgets they hold, so that a group is destroyed before the gadgets it
 * made labels for. */
#ifndef KETREL_DEMO_H
#define KETREL_DEMO_H

#include <ketrel/ketrel.h>

#include <memory>

class demo_page : public callable {
public:
    demo_page();
    virtual ~demo_page();
    demo_page(const demo_page &) = delete;
    demo_page &operator=(const demo_page &) = delete;

    // Runs once after the main window and every page have their windows:
    // canvases draw their first picture, pop-up windows are created.
    virtual void Created();
    // The tour photographs each page; a page with a window of its own opens
    // it here (open true) for a second picture, of the whole screen, and
    // closes it again (open false).  Answers whether it opened one.
    virtual bool TourWindow(bool open);

    // The page's controls are laid out in it; the card shows it.
    group page;
};

// The identifier of the page controls whose selections the event loop
// returns to the main window, which shows them by name; the other controls
// report through their callbacks and value links only.
constexpr int kReported = 100;

// Empty room that takes the space the controls beside it leave, so that
// they keep about their natural size when a page is larger than they need.
class spacer : public gadget {
public:
    spacer();
    int Create() override;
};

/* The library calls back member functions of any callable; these turn a
 * page's own member functions into the forms the setters take. */

template <class Page>
void onReport(gadget &g, Page *page, void (Page::*fn)(gadget *, int))
{
    g.Callback(page, static_cast<void (callable::*)(gadget *, int)>(fn));
}

// Value-link adapters: integer and text readers and writers.
template <class T>
msg_get *readInt(T *object, int (T::*fn)())
{
    return new msgget_int(object, static_cast<int (callable::*)()>(fn));
}

template <class T>
msg_set *writeInt(T *object, void (T::*fn)(int))
{
    return new msgset_int(object, static_cast<void (callable::*)(int)>(fn));
}

template <class T>
msg_get *readText(T *object, void (T::*fn)(char *), int length)
{
    return new msgget_char(object, static_cast<void (callable::*)(char *)>(fn), length);
}

template <class T>
msg_set *writeText(T *object, void (T::*fn)(char *))
{
    return new msgset_char(object, static_cast<void (callable::*)(char *)>(fn));
}

// One function per page; each builds its page and its wiring.
std::unique_ptr<demo_page> togglesPage();
std::unique_ptr<demo_page> fieldsPage();
std::unique_ptr<demo_page> slidersPage();
std::unique_ptr<demo_page> indicatorsPage();
std::unique_ptr<demo_page> picturesPage();
std::unique_ptr<demo_page> popupsPage();
std::unique_ptr<demo_page> graphicButtonsPage();
std::unique_ptr<demo_page> graphicsPage();
std::unique_ptr<demo_page> splitterPage();
std::unique_ptr<demo_page> listPage();
std::unique_ptr<demo_page> htmlPage();
std::unique_ptr<demo_page> editorPage();
std::unique_ptr<demo_page> filesPage();
std::unique_ptr<demo_page> treePage();
std::unique_ptr<demo_page> listgroupPage();
std::unique_ptr<demo_page> fileNamesPage();
std::unique_ptr<demo_page> choosersPage();
// Pages in further files of the demo declare their functions here.

#endif
