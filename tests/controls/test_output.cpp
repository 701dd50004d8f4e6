/* The output field: its limits from the title, the scroll buttons that show
 * only while the text overflows and stop at the last character, marking by
 * dragging and by a double click with real input, and the PRIMARY selection
 * it offers as other clients ask for it: STRING only, one NUL byte when
 * nothing is marked, the target as property for requests that name none. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/input.h>
#include <ketrel/output.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const char kLong[] = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";     // 240 pixels in "fixed"

// Another client that asks for PRIMARY with its own window.
class Requestor {
public:
    Requestor() : d(kt_test::openDisplay()), w(XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0))
    {
        XSelectInput(d, w, PropertyChangeMask);
    }
    ~Requestor()
    {
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
    struct Answer {
        bool arrived = false;
        Atom property = None;
        Atom type = None;           // of the property
        std::string data;           // its first 4000 bytes
        size_t size = 0;            // all of it, in its units
    };
    // Asks, and serves the library's loop until the answer arrives.
    Answer ask(Atom target, Atom property)
    {
        XConvertSelection(d, XA_PRIMARY, target, property, w, CurrentTime);
        XFlush(d);
        Answer a;
        kt_test::waitUntil(
            [&] {
                gadget::TickEvent(nullptr);
                while (XPending(d)) {
                    XEvent ev;
                    XNextEvent(d, &ev);
                    if (ev.type == SelectionNotify) {
                        a.arrived = true;
                        a.property = ev.xselection.property;
                    }
                }
                return a.arrived;
            });
        if (a.property != None) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char *bytes = nullptr;
            if (XGetWindowProperty(d, w, a.property, 0, 1000, True, AnyPropertyType, &type, &format, &n, &after,
                                   &bytes) == Success &&
                bytes) {
                a.type = type;
                a.data.assign(reinterpret_cast<char *>(bytes), format == 8 ? n : 0);
                a.size = n + after;
                XFree(bytes);
            }
        }
        return a;
    }
    Display *d;
    Window w;
};

class OutputTest : public GadgetTest {
protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        out = std::make_unique<output>();
        out->Font("fixed");
        out->ID(9);
    }
    void TearDown() override
    {
        out.reset();
        GadgetTest::TearDown();
    }
    void make(const char *text, int w = 120)
    {
        out->GSetLimits();
        place(out.get(), 10, 20, w, out->minheight);
        out->Output(text);
        kt_test::drain();
    }
    // Direct children of the output: the field first, then the two buttons.
    std::vector<Window> children() { return kt_test::children(d, out->gg_win()); }
    bool buttonsMapped()
    {
        std::vector<Window> kids = children();
        int mapped = 0;
        for (size_t i = 1; i < kids.size(); i++) {
            XWindowAttributes a;
            XGetWindowAttributes(d, kids[i], &a);
            mapped += a.map_state != IsUnmapped;
        }
        EXPECT_TRUE(mapped == 0 || mapped == 2);
        return mapped == 2;
    }
    // Root position of a point in the field.
    void fieldPoint(int fx, int fy, int &x, int &y)
    {
        Window child;
        XTranslateCoordinates(d, children().at(0), DefaultRootWindow(d), fx, fy, &x, &y, &child);
    }
    void clickButton(int which)
    {
        pointAtButton(which);
        kt_test::click(d, 1);
    }
    void pointAtButton(int which)
    {
        Window b = children().at(1 + which);
        int x, y;
        Window child;
        // Away from the field's left edge, where the drags start: two presses
        // close together count as a double click even across windows.
        XTranslateCoordinates(d, b, DefaultRootWindow(d), 8, 8, &x, &y, &child);
        kt_test::movePointer(d, x, y);
    }
    // Drags in the field from x0 to x1 (field coordinates) and releases.
    std::vector<int> drag(int x0, int x1)
    {
        int x, y;
        fieldPoint(x0, 3, x, y);
        kt_test::movePointer(d, x, y);
        kt_test::pressButton(d, 1);
        kt_test::drain();
        fieldPoint(x1, 3, x, y);
        kt_test::movePointer(d, x, y);
        kt_test::drain();
        kt_test::releaseButton(d, 1);
        return kt_test::drain();
    }
    // The text as another client reads it.
    std::string primary()
    {
        Requestor r;
        return r.ask(XA_STRING, XInternAtom(r.d, "KT_OUT", False)).data;
    }
    Window owner() { return XGetSelectionOwner(d, XA_PRIMARY); }
    bool fieldHasInk()
    {
        Window f = children().at(0);
        XWindowAttributes a;
        XGetWindowAttributes(d, f, &a);
        XImage *image = XGetImage(d, f, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                                  AllPlanes, ZPixmap);
        bool ink = false;
        for (int y = 0; y < a.height && !ink; y++)
            for (int x = 0; x < a.width && !ink; x++)
                ink = XGetPixel(image, x, y) != XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return ink;
    }

    std::unique_ptr<output> out;
};

}  // namespace

TEST_F(OutputTest, LimitsComeFromTheTitleOrTwoCapitalMsAndTheTitleTakesTheLabelColumn)
{
    XFontStruct *font = XLoadQueryFont(d, "fixed");
    ASSERT_NE(font, nullptr);
    int line = font->ascent + font->descent;
    // A missing title counts as one empty label line: one pixel wide.
    constexpr int kEmptyLine = 1;
    struct Case {
        const char *title;
        int charwidth, titlewidth, before;
    } cases[] = {
        {nullptr, XTextWidth(font, "MM", 2) / 2, kEmptyLine, 0},
        {"Name:", XTextWidth(font, "Name:", 5) / 5, XTextWidth(font, "Name:", 5), XTextWidth(font, "Name:", 5) + 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title ? c.title : "(no title)");
        output o;
        o.Font("fixed");
        o.Text(c.title);
        o.GSetLimits();
        int rs = o.RealSize();
        EXPECT_EQ(o.minwidth, 5 * c.charwidth + c.titlewidth + 12);
        EXPECT_EQ(o.minheight, line + 2 * rs + 8);
        EXPECT_EQ(o.maxheight, o.minheight);
        EXPECT_EQ(o.before_x, c.before);
        EXPECT_EQ(o.limits_valid, 1);
    }
    XFreeFont(d, font);
}

TEST_F(OutputTest, WithoutTitleTheFieldIsAsWideAsAnInputWithoutLabel)
{
    output o;
    o.Font("fixed");
    o.GSetLimits();
    input i;
    i.Font("fixed");
    i.GSetLimits();
    EXPECT_EQ(o.minwidth, i.minwidth);
}

TEST_F(OutputTest, ScrollButtonsShowOnlyWhileTheTextOverflowsAndNoTextClearsTheField)
{
    make("short");
    EXPECT_FALSE(buttonsMapped());
    EXPECT_TRUE(fieldHasInk());
    struct Step {
        const char *text;
        bool buttons, ink;
    } steps[] = {{kLong, true, true}, {"fits", false, true}, {kLong, true, true}, {nullptr, false, false}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text ? s.text : "(null)");
        out->Output(s.text);
        XSync(d, False);
        EXPECT_EQ(buttonsMapped(), s.buttons);
        EXPECT_EQ(fieldHasInk(), s.ink);
    }
    // Without text the buttons scroll nothing, and a click changes nothing.
    clickButton(1);
    kt_test::drain();
    EXPECT_FALSE(fieldHasInk());
}

TEST_F(OutputTest, TheButtonsScrollByCharactersAndRightScrollingStopsAtTheLastCharacter)
{
    make(kLong);
    int len = static_cast<int>(strlen(kLong));
    // A drag from the left edge over one character width marks the first
    // shown character.
    auto firstShown = [&] {
        drag(1, 7);
        return primary();
    };
    struct Step {
        int which;                      // 0 left, 1 right
        int clicks;                     // 0: held until scrolling must have ended
        char first;
    } steps[] = {{1, 3, kLong[3]}, {0, 1, kLong[2]}, {0, 5, kLong[0]}, {1, 0, kLong[len - 1]}};
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(1, s.first));
        if (s.clicks == 0) {
            // Held: one character at the press, then faster and faster; more
            // ticks than the text has characters.
            pointAtButton(s.which);
            kt_test::pressButton(d, 1);
            kt_test::drain();
            kt_test::ticks(len);
            kt_test::releaseButton(d, 1);
            kt_test::drain();
        }
        std::vector<int> ids;
        for (int k = 0; k < s.clicks; k++) {
            clickButton(s.which);
            std::vector<int> got = kt_test::drain();
            ids.insert(ids.end(), got.begin(), got.end());
        }
        // A quick click on a scroll button selects the output.
        EXPECT_EQ(ids, std::vector<int>(static_cast<size_t>(s.clicks), 9));
        EXPECT_EQ(firstShown(), std::string(1, s.first));
    }
}

TEST_F(OutputTest, DraggingPastEitherEndOfTheFieldScrollsWhileThePointerStaysOutside)
{
    make(kLong);
    int len = static_cast<int>(strlen(kLong));
    int fieldw = out->gg_width() - 2 * out->RealSize() - 5;
    int visible = fieldw / 6;
    int y0 = 0, x = 0, y = 0;
    // Rightwards: from the first character to well past the field's end.
    fieldPoint(1, 3, x, y0);
    kt_test::movePointer(d, x, y0);
    kt_test::pressButton(d, 1);
    kt_test::drain();
    fieldPoint(fieldw + 40, 3, x, y);
    kt_test::movePointer(d, x, y);
    kt_test::drain();
    kt_test::ticks(15);                 // each scrolls a character on
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    std::string marked = primary();
    EXPECT_EQ(marked.substr(0, 3), "abc");
    EXPECT_GT(static_cast<int>(marked.size()), visible + 5);

    // Leftwards from the end: the text keeps scrolling back while the
    // pointer rests left of the field.
    fieldPoint(fieldw - 20, 3, x, y0);      // clear of the scroll buttons
    kt_test::movePointer(d, x, y0);
    kt_test::pressButton(d, 1);
    kt_test::drain();
    fieldPoint(-30, 3, x, y);
    kt_test::movePointer(d, x, y);
    kt_test::drain();
    kt_test::ticks(len);                // back to the start from anywhere
    kt_test::releaseButton(d, 1);
    kt_test::drain();
    std::string back = primary();
    EXPECT_EQ(back.substr(0, 3), "abc");
    EXPECT_GT(static_cast<int>(back.size()), visible + 5);
}

TEST_F(OutputTest, AClickWithoutMotionLeavesNoMarkAndDoesNotTakeTheSelection)
{
    make("hello world");
    XSetSelectionOwner(d, XA_PRIMARY, window->window(), CurrentTime);
    XSync(d, False);
    EXPECT_EQ(drag(20, 20), std::vector<int>{});
    EXPECT_EQ(owner(), window->window());
    // A drag takes it, with the characters passed over.
    drag(1, 31);
    EXPECT_EQ(owner(), out->gg_win());
    EXPECT_EQ(primary(), "hello");
}

TEST_F(OutputTest, ADoubleClickMarksAndOffersTheWholeText)
{
    make(kLong);
    int x, y;
    fieldPoint(10, 3, x, y);
    kt_test::movePointer(d, x, y);
    kt_test::doubleClick(d, 1);
    kt_test::drain();
    ASSERT_EQ(owner(), out->gg_win());

    // A real client reads it, while the loop serves its request.
    FILE *pipe = popen((std::string("DISPLAY=") + kt_test::displayName() +
                        " xclip -o -selection primary -target STRING 2>/dev/null")
                           .c_str(),
                       "r");
    ASSERT_NE(pipe, nullptr);
    int fd = fileno(pipe);
    std::string got;
    auto readToTheEnd = [&] {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval none{0, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &none) <= 0)
            return false;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        return n == 0;
    };
    bool ended = kt_test::serveUntil(readToTheEnd).done;
    pclose(pipe);
    EXPECT_TRUE(ended);
    EXPECT_EQ(got, kLong);
}

TEST_F(OutputTest, RequestsGetTheMarkAsStringOneNulByteWithoutMarkAndNothingForOtherTargets)
{
    make("hello world");
    drag(1, 31);
    ASSERT_EQ(owner(), out->gg_win());
    Requestor r;
    Atom mine = XInternAtom(r.d, "KT_OUT", False), targets = XInternAtom(r.d, "TARGETS", False);
    struct Case {
        const char *what;
        bool newText;                   // Output() first: the mark goes, ownership stays
        Atom target, property;
        Atom wantProperty;
        std::string data;
        size_t size;                    // of the answer, in its units
    } cases[] = {
        {"marked, STRING", false, XA_STRING, mine, mine, "hello", 5},
        {"no property named", false, XA_STRING, None, XA_STRING, "hello", 5},
        {"TARGETS: three atoms", false, targets, mine, mine, "", 3},
        {"another target", false, XInternAtom(r.d, "TEXT", False), mine, None, "", 0},
        {"nothing marked", true, XA_STRING, mine, mine, std::string(1, '\0'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.newText)
            out->Output("other");
        Requestor::Answer a = r.ask(c.target, c.property);
        EXPECT_TRUE(a.arrived);
        EXPECT_EQ(a.property, c.wantProperty);
        EXPECT_EQ(a.data, c.data);
        EXPECT_EQ(a.size, c.size);
    }
    // Freeing gives the selection up.
    out->Free();
    EXPECT_EQ(owner(), None);
}

TEST_F(OutputTest, AMarkIsOfferedWholeOrInPiecesBeyondWhatOneRequestTakes)
{
    const long units = XMaxRequestSize(d);
    struct Case {
        const char *what;
        size_t length;
        bool whole;             // else announced as coming in pieces
    } cases[] = {
        {"one character", 1, true},
        {"more than one read of the requestor", 100000, true},
        {"beyond what one request takes", static_cast<size_t>(units) * 4 + 16, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text(c.length, 'x');
        text[0] = 'a';
        make(text.c_str());
        int x, y;
        fieldPoint(3, 3, x, y);
        kt_test::movePointer(d, x, y);
        kt_test::doubleClick(d, 1);
        kt_test::drain();
        ASSERT_EQ(owner(), out->gg_win()) << "the whole text is marked";
        Requestor r;
        Atom mine = XInternAtom(r.d, "KT_OUT", False);
        Requestor::Answer a = r.ask(XA_STRING, mine);
        EXPECT_TRUE(a.arrived);
        EXPECT_EQ(a.property, mine);
        EXPECT_EQ(a.type, c.whole ? XA_STRING : XInternAtom(r.d, "INCR", False));
        EXPECT_EQ(a.size, c.whole ? c.length : 1);
        EXPECT_EQ(a.data.substr(0, 2), c.whole ? text.substr(0, 2) : "");
        out->Free();
    }
}
