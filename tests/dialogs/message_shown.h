/* What a message box shows, compared pixel for pixel with its lines drawn
 * as plain text in the message's font: for the tests of every dialog that
 * asks through a message box. */
#ifndef KT_TESTS_DIALOGS_MESSAGE_SHOWN_H
#define KT_TESTS_DIALOGS_MESSAGE_SHOWN_H

#include "dialogs/easy_dialog_p.h"
#include "kt_test.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace dialogtest {

// The message window as `lines` look drawn left-aligned, as one block
// centred from top to bottom, in the message's colours and font.
inline std::vector<unsigned long> messageDrawn(text &m, const std::vector<std::string> &lines)
{
    Display *d = m.display();
    const int w = m.gg_width(), h = m.gg_height();
    XFontStruct *f = m.gg_font();
    Pixmap drawn = XCreatePixmap(d, m.gg_win(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                                 static_cast<unsigned>(DefaultDepth(d, DefaultScreen(d))));
    GC gc = XCreateGC(d, drawn, 0, nullptr);
    XSetForeground(d, gc, m.col_background());
    XFillRectangle(d, drawn, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSetForeground(d, gc, m.col_text());
    XSetFont(d, gc, f->fid);
    const int line = f->ascent + f->descent;
    int top = (h - line * static_cast<int>(lines.size())) / 2;
    for (const std::string &l : lines) {
        XDrawString(d, drawn, gc, 0, top + f->ascent, l.data(), static_cast<int>(l.size()));
        top += line;
    }
    std::vector<unsigned long> out = kt_test::pixels(d, drawn, 0, 0, w, h);
    XFreeGC(d, gc);
    XFreePixmap(d, drawn);
    return out;
}

// Whether the box, while it waits, comes to show exactly `lines`.
inline bool messageShows(easy_dialog *box, const std::vector<std::string> &lines)
{
    text &m = peasy_dialog::of(box)->message;
    if (!m.gg_win())
        return false;
    const std::vector<unsigned long> expected = messageDrawn(m, lines);
    return kt_test::waitUntil([&] {
        kt_test::drain();
        return kt_test::pixels(m.display(), m.gg_win(), 0, 0, m.gg_width(), m.gg_height()) == expected;
    });
}

}  // namespace dialogtest

#endif
