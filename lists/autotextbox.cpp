/* The read-only wrapping text boxes: autotextbox word-wraps plain text and
 * htmltextbox turns a small subset of HTML into wrapped text with list
 * markers.  Both keep the caller's text and hand the wrapped result to the
 * text box (textbox.cpp), which draws and scrolls it; they wrap again when
 * the visible column count changes. */
#include <ketrel/textbox.h>
#include "lists/textbox_p.h"
#include "lists/textwrap_p.h"

#include <ketrel/eprintf.h>
#include "core/bounds_internal.h"
#include "core/entities_internal.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <strings.h>

namespace kt_internal {

namespace {

constexpr int kTabWidth = 4;

}  // namespace

std::string wrapPlainText(const std::string &source, int width, const std::function<void()> &lineDone)
{
    std::string out, line;
    size_t w = static_cast<size_t>(width > 0 ? width : 1);
    auto finish = [&](const std::string &text) {
        out += text;
        out += '\n';
        if (lineDone)
            lineDone();
    };
    for (size_t i = 0; i < source.size(); ++i) {
        char c = source[i];
        if (c == '\t') {
            size_t spaces = kTabWidth - line.size() % kTabWidth;
            if (line.size() + spaces < w) {
                line.append(spaces, ' ');
            } else {
                finish(line);
                line.clear();
            }
        } else if (c == '\n') {
            finish(line);
            line.clear();
        } else if (line.size() < w) {
            line += c;
        } else {
            size_t space = line.rfind(' ');
            if (space == std::string::npos) {
                finish(line);
                line.clear();
            } else {
                finish(line.substr(0, space));
                line.erase(0, space + 1);
            }
            --i;    // the byte goes to the next line
        }
    }
    out += line;
    return out;
}

namespace {

constexpr unsigned char kDefinitionList = 0x01, kTerm = 0x02, kDefinition = 0x04, kOrdered = 0x08,
                        kUnordered = 0x10, kItemPending = 0x20;

struct Entity {
    const char *name;
    char byte;
};

const Entity kEntities[] = {
    {"auml", '\xe4'}, {"Auml", '\xc4'}, {"ouml", '\xf6'}, {"Ouml", '\xd6'}, {"uuml", '\xfc'},
    {"Uuml", '\xdc'}, {"szlig", '\xdf'}, {"gt", '>'},     {"lt", '<'},
};

int findEntity(std::string_view name)
{
    for (const Entity &e : kEntities)
        if (name == e.name)
            return static_cast<unsigned char>(e.byte);
    return -1;
}

class HtmlWrap {
public:
    HtmlWrap(const std::string &s, int width) : src(s), w(static_cast<size_t>(width > 0 ? width : 1)) {}

    std::string run()
    {
        startLine();
        size_t i = 0;
        while (i <= src.size()) {
            char c = i < src.size() ? src[i] : '\0';
            // A line takes at least one byte, however wide its marker.
            if (line.size() >= w && line.size() > marker) {
                i = cut(i);
                continue;
            }
            if (c == '\0') {
                endLine(false);
                break;
            }
            if (c == '&') {
                i = entity(i);
            } else if (c == '<') {
                i = tag(i);
            } else {
                if (c == '\n' || c == ' ') {
                    ++i;
                    if (line.size() == marker)
                        continue;
                    breaklen = line.size();
                    breaksrc = i;
                    line += ' ';
                    continue;
                }
                line += c;
                ++i;
            }
        }
        return out;
    }

private:
    const std::string &src;
    size_t w;
    std::string out, line;
    size_t marker = 0;              // bytes of the line that are its marker
    size_t breaklen = 0, breaksrc = 0;
    unsigned char state = 0;
    int counter = 0;

    void startLine()
    {
        line.clear();
        breaklen = breaksrc = 0;
        if ((state & kItemPending) && (state & kOrdered)) {
            char number[32];
            snprintf(number, sizeof number, " %2d. ", ++counter);
            line = number;
        } else if ((state & kItemPending) && (state & kUnordered)) {
            line = "   - ";
        } else if (state & (kDefinition | kOrdered | kUnordered)) {
            line = "     ";
        }
        state &= ~kItemPending;
        marker = line.size();
    }

    // Ends the line; one without a byte besides its marker is dropped.
    void endLine(bool linefeed)
    {
        if (line.size() > marker) {
            out += line;
            if (linefeed)
                out += '\n';
        }
        startLine();
    }

    size_t cut(size_t i)
    {
        if (breaklen > marker) {
            size_t resume = breaksrc;
            line.resize(breaklen);
            endLine(true);
            return resume;
        }
        endLine(true);
        return i;
    }

    size_t entity(size_t i)
    {
        size_t length;
        const int code = kt_internal::decodeEntity(src.data() + i, src.data() + src.size(), findEntity, length);
        if (code < 0) {
            line += '&';
            return i + 1;
        }
        line += static_cast<char>(code);
        return i + length;
    }

    size_t tag(size_t i)
    {
        size_t close = src.find('>', i + 1);
        size_t end = close == std::string::npos ? src.size() : close;
        std::string name = src.substr(i + 1, end - i - 1);
        applyTag(name.c_str());
        return close == std::string::npos ? src.size() : close + 1;
    }

    void applyTag(const char *name)
    {
        auto is = [name](const char *t) { return strcasecmp(name, t) == 0; };
        if (is("br")) {
            endLine(true);
        } else if (is("p")) {
            endLine(true);
            endLine(true);
        } else if (is("dl")) {
            state |= kDefinitionList;
            endLine(true);
        } else if (is("/dl")) {
            state &= ~(kDefinitionList | kTerm | kDefinition);
            endLine(true);
        } else if (is("dt")) {
            state = (state | kTerm) & ~kDefinition;
            endLine(true);
        } else if (is("dd")) {
            state = (state | kDefinition) & ~kTerm;
            endLine(true);
        } else if (is("ol")) {
            state |= kOrdered;
            counter = 0;
            endLine(true);
        } else if (is("/ol")) {
            state &= ~kOrdered;
            endLine(true);
        } else if (is("ul")) {
            state |= kUnordered;
            endLine(true);
        } else if (is("/ul")) {
            state &= ~kUnordered;
            endLine(true);
        } else if (is("li") && (state & (kOrdered | kUnordered))) {
            state |= kItemPending;
            endLine(true);
        }
    }
};

}  // namespace

std::string wrapHtmlText(const std::string &source, int width) { return HtmlWrap(source, width).run(); }

}  // namespace kt_internal

namespace {

enum class WrapKind { Plain, Html };

// What both wrapping boxes keep: the caller's text and the width of the
// last wrap.  A wrap started while one runs (a resize served during a long
// wrap) only asks the running one to go again.
class WrapState {
public:
    WrapState(textbox *o, WrapKind k) : owner(o), kind(k) {}

    void append(const char *text) { change(text, false); }
    void replace(const char *text) { change(text, true); }

    // The caller's text grows or is replaced and is shown wrapped.  When
    // the box refuses the wrapped text as too large, the kept text goes
    // back to what it was, as the box's text stays.
    void change(const char *text, bool replacing)
    {
        std::string old;
        const size_t before = source.size(), keptLongest = longest, keptLast = last;
        const int keptWidth = wrapwidth;
        if (replacing) {
            old.swap(source);
            longest = last = 0;
        }
        if (text) {
            try {
                source += text;
                measure(text);
            } catch (const std::bad_alloc &) {
                // The source stays as it was.
            }
        }
        wrapwidth = 0;
        if (!wrap(true)) {
            if (replacing)
                source.swap(old);
            else
                source.resize(before);
            longest = keptLongest;
            last = keptLast;
            wrapwidth = keptWidth;
        }
        if (replacing)
            source.shrink_to_fit();
    }

    // False when the box refused the wrapped text as too large: it shows
    // what it showed before.
    bool wrap(bool force)
    {
        int w = owner->visible_cols();
        if (w <= 3 || (!force && w == wrapwidth))
            return true;
        if (!force && fitsBoth(w)) {
            wrapwidth = w;
            return true;
        }
        if (wrapping) {
            again = true;
            return true;
        }
        wrapping = true;
        bool taken = true;
        do {
            again = false;
            w = owner->visible_cols();
            int topline = owner->TopLine();
            std::string shown = kind == WrapKind::Plain
                                    ? kt_internal::wrapPlainText(source, w, [this] { serveEvents(); })
                                    : kt_internal::wrapHtmlText(source, w);
            if (!ptextbox::of(owner)->replaceAll(shown.c_str())) {
                taken = false;
                break;
            }
            owner->TopLine(topline);
            owner->CursorTo(0, topline);
            wrapwidth = w;
        } while (again && owner->visible_cols() > 3);
        wrapping = false;
        return taken;
    }

private:
    // The widths of the source's lines with tabs expanded, as plain
    // wrapping counts them: the longest finished one and the last one.
    void measure(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            if (*c == '\n') {
                longest = std::max(longest, last);
                last = 0;
            } else {
                last += *c == '\t' ? kt_internal::kTabWidth - last % kt_internal::kTabWidth : 1;
            }
        }
    }

    // Whether plain wrapping at `w` shows what it showed at the last width:
    // it does when every line is narrower than both, so that nothing is
    // cut.  A window that changes its width then costs nothing however long
    // the text is.
    bool fitsBoth(int w) const
    {
        return kind == WrapKind::Plain && wrapwidth > 0 &&
               std::max(longest, last) < static_cast<size_t>(std::min(w, wrapwidth));
    }

    // Keeps the window alive during a long wrap: exposures and window
    // changes are handled between lines, every so many lines, since each
    // look at the queue costs a read of the connection and a walk of
    // Xlib's queue, far more than wrapping a short line.
    void serveEvents()
    {
        if (++linesSinceServed < kLinesPerServing)
            return;
        linesSinceServed = 0;
        Display *d = owner->display();
        if (!d || !owner->gg_win())
            return;
        XFlush(d);
        XEvent ev;
        while (XCheckMaskEvent(d, ExposureMask | StructureNotifyMask, &ev)) {
            if (gadget::HandleEvent(&ev) != HE_CONSUMED) {
                XPutBackEvent(d, &ev);
                break;
            }
        }
    }

    static constexpr int kLinesPerServing = 256;

    textbox *owner;
    WrapKind kind;
    int linesSinceServed = 0;
    std::string source;
    size_t longest = 0, last = 0;
    int wrapwidth = 0;
    bool wrapping = false;
    bool again = false;
};

}  // namespace

class pautotextbox : public WrapState {
public:
    explicit pautotextbox(autotextbox *o) : WrapState(o, WrapKind::Plain) {}
};

class phtmltextbox : public WrapState {
public:
    explicit phtmltextbox(htmltextbox *o) : WrapState(o, WrapKind::Html) {}
};

/* ---- autotextbox ---- */

autotextbox::autotextbox() : autotextbox_private(new (std::nothrow) pautotextbox(this))
{
    if (!autotextbox_private)
        outOfMemory("autotextbox");
    Name("autotextbox");
}

autotextbox::~autotextbox() { delete autotextbox_private; }

void autotextbox::AppendText(const char *text) { autotextbox_private->append(text); }

void autotextbox::ReplaceText(const char *text) { autotextbox_private->replace(text); }

int autotextbox::Create()
{
    if (win)
        return 1;
    textbox::ReadOnly();
    if (!textbox::Create())
        return 0;
    autotextbox_private->wrap(true);
    return 1;
}

void autotextbox::Free() { textbox::Free(); }

void autotextbox::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    textbox::Resize(w, h);
    autotextbox_private->wrap(false);
}

/* ---- htmltextbox ---- */

htmltextbox::htmltextbox() : htmltextbox_private(new (std::nothrow) phtmltextbox(this))
{
    if (!htmltextbox_private)
        outOfMemory("htmltextbox");
    Name("htmltextbox");
}

htmltextbox::~htmltextbox() { delete htmltextbox_private; }

void htmltextbox::AppendText(const char *text) { htmltextbox_private->append(text); }

void htmltextbox::ReplaceText(const char *text) { htmltextbox_private->replace(text); }

int htmltextbox::Create()
{
    if (win)
        return 1;
    textbox::ReadOnly();
    if (!textbox::Create())
        return 0;
    htmltextbox_private->wrap(true);
    return 1;
}

void htmltextbox::Free() { textbox::Free(); }

void htmltextbox::Resize(int w, int h)
{
    kt_internal::boundArguments(w, h);
    textbox::Resize(w, h);
    htmltextbox_private->wrap(false);
}
