/* The drawing target and the HTML view on the private server: font names,
 * the escaping of label markup, text drawn where the layout puts it (read
 * back), keys that scroll, a real click on a link and callbacks that
 * replace or delete the document, marking into PRIMARY, a resize that
 * lays out again in the same windows, and the body's colour over the whole
 * view. */
#include "../gadget/gadget_fixture.h"

#include "html/html_box_p.h"
#include "html/html_drawspec_p.h"
#include "html/html_gadget_p.h"
#include "html/html_item_p.h"
#include "html/html_parser_p.h"
#include "core/eventqueue_internal.h"
#include <ketrel/appwindow.h>
#include <ketrel/gfx_object.h>
#include <ketrel/group.h>
#include <ketrel/html_gadget.h>
#include <ketrel/win_list.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kt_test::drain;

// Redirects standard output into a file until text() is called.
class StdoutCapture {
public:
    StdoutCapture()
    {
        fflush(stdout);
        file = "/tmp/kt_html_stdout_XXXXXX";
        int fd = mkstemp(file.data());
        saved = dup(1);
        dup2(fd, 1);
        close(fd);
    }
    ~StdoutCapture() { restore(); }
    std::string text()
    {
        fflush(stdout);
        std::string written = kt_test::readFile(file);
        restore();
        return written;
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
        unlink(file.c_str());
    }
    std::string file;
    int saved = -1;
};

hgadget *windowOf(html_box *box) { return static_cast<html_drawspecKetrel *>(box->target)->content; }

html_box *firstLink(html_box *box)
{
    for (html_item *item = box->first; item; item = item->next)
        if (auto *b = dynamic_cast<html_box2item *>(item))
            return b->box;
    return nullptr;
}

html_textitem *firstWord(html_box *box)
{
    for (html_item *item = box->first; item; item = item->next)
        if (auto *t = dynamic_cast<html_textitem *>(item))
            return t;
    return nullptr;
}

bool anyPixel(Display *d, Window w, int x, int y, int width, int height, unsigned long colour)
{
    for (unsigned long p : kt_test::pixels(d, w, x, y, width, height))
        if (p == colour)
            return true;
    return false;
}

class HtmlViewTest : public GadgetTest, public callable {
public:
    // Link handlers.
    void remember(callable *, char *target) { targets.push_back(target); }
    void replace(callable *, char *target)
    {
        targets.push_back(target);
        view->Text("<body>replaced <a href=second>again</a>");
    }
    void destroy(callable *, char *target)
    {
        targets.push_back(target);
        view.reset();
    }

protected:
    void SetUp() override
    {
        GadgetTest::SetUp();
        XResizeWindow(d, window->window(), 500, 400);
        XSync(d, False);
    }
    void TearDown() override
    {
        view.reset();
        GadgetTest::TearDown();
    }

    html_gadget *make(const std::string &document, int w = 300, int h = 200)
    {
        view.reset();
        view = std::make_unique<html_gadget>();
        view->Text(document.c_str());
        view->GSetLimits();
        place(view.get(), 10, 10, w, h);
        drain();
        return view.get();
    }
    phtml_gadget *part() { return phtml_gadget::of(view.get()); }
    html_box *master() { return part()->parser->master; }
    void giveKeys()
    {
        window->Event(KeyPressMask);
        XSetInputFocus(d, window->window(), RevertToParent, CurrentTime);
        drain();
        view->ActivateKey();
        drain();
    }
    void key(KeySym sym)
    {
        kt_test::pressKey(d, sym);
        kt_test::releaseKey(d, sym);
        drain();
    }
    void clickOn(gadget *g)
    {
        kt_test::pointAtMiddle(g);
        kt_test::click(d, 1);
        drain();
    }

    void handle(void (HtmlViewTest::*m)(callable *, char *))
    {
        view->LinkCallback(this, static_cast<void (callable::*)(callable *, char *)>(m));
    }

    std::unique_ptr<html_gadget> view;
    std::vector<std::string> targets;
};

// A window's place relative to another window.
std::pair<int, int> placeIn(Display *d, Window w, Window in)
{
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, in, 0, 0, &x, &y, &child);
    return {x, y};
}

// The text item whose text starts with `start`.
html_textitem *wordStarting(html_box *box, const std::string &start)
{
    for (html_item *item = box->first; item; item = item->next)
        if (auto *t = dynamic_cast<html_textitem *>(item))
            if (t->text.compare(0, start.size(), start) == 0)
                return t;
    return nullptr;
}

// What xclip, a real client, reads from PRIMARY while the loop serves it.
std::string primaryReadByXclip()
{
    FILE *pipe = popen(
        (std::string("DISPLAY=") + kt_test::displayName() + " xclip -o -selection primary -target STRING 2>/dev/null")
            .c_str(),
        "r");
    if (!pipe)
        return "<no xclip>";
    const int fd = fileno(pipe);
    std::string got;
    kt_test::serveUntil([&] {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval none{0, 0};
        if (select(fd + 1, &set, nullptr, nullptr, &none) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<size_t>(n));
        return n <= 0;
    });
    pclose(pipe);
    return got;
}

// The item that holds the first link or anchor of `box` in its line.
html_item *firstHolder(html_box *box)
{
    for (html_item *item = box->first; item; item = item->next)
        if (dynamic_cast<html_box2item *>(item))
            return item;
    return nullptr;
}

// Where the word `text` stands in the master box, searching sub-boxes too;
// false when no word is `text`.
bool wordPlace(html_box *box, const std::string &text, int x, int y, int &wx, int &wy)
{
    for (html_item *item = box->first; item; item = item->next) {
        if (auto *b = dynamic_cast<html_box2item *>(item)) {
            if (wordPlace(b->box, text, x + b->box->x, y + b->box->y, wx, wy))
                return true;
        } else if (auto *t = dynamic_cast<html_textitem *>(item); t && t->text == text) {
            wx = x + t->x + t->width / 2;
            wy = y + t->y + t->height / 2;
            return true;
        }
    }
    return false;
}

std::string lines(int n)
{
    std::string s = "<body>";
    for (int i = 0; i < n; i++)
        s += "line " + std::to_string(i) + "<br>";
    return s;
}

}  // namespace

TEST_F(GadgetTest, TargetFontsFollowStyleAndSize)
{
    struct Case {
        unsigned style;
        int size;
        const char *name;
    } cases[] = {
        {0, 0, "-*-times-medium-r-*-*-*-120-*-*-*-*-*-*"},
        {0, 4, "-*-times-medium-r-*-*-*-120-*-*-*-*-*-*"},
        {0, 1, "-*-times-medium-r-*-*-*-200-*-*-*-*-*-*"},
        {1, 2, "-*-courier-medium-r-*-*-*-180-*-*-*-*-*-*"},
        {2, 3, "-*-times-bold-r-*-*-*-140-*-*-*-*-*-*"},
        {4, 5, "-*-times-medium-i-*-*-*-100-*-*-*-*-*-*"},
        {7, 6, "-*-courier-bold-i-*-*-*-80-*-*-*-*-*-*"},
        {7, 0, "-*-courier-bold-i-*-*-*-120-*-*-*-*-*-*"},
    };
    html_drawspecKetrel target(nullptr);
    for (const Case &c : cases) {
        target.Font(c.style, static_cast<FONTSIZE>(c.size));
        ASSERT_NE(FindFont(c.name), nullptr) << c.name;
        EXPECT_EQ(target.content->gg_font(), FindFont(c.name)) << c.name;
    }
}

namespace {

// The fields of the name the server gives a loaded font, in lower case:
// the names of font files differ in case.
std::vector<std::string> fontNameFields(Display *d, XFontStruct *f)
{
    std::vector<std::string> fields;
    unsigned long atom = 0;
    if (!f || !XGetFontProperty(f, XA_FONT, &atom))
        return fields;
    char *name = XGetAtomName(d, static_cast<Atom>(atom));
    std::string field;
    for (const char *c = name; *c; c++) {
        if (*c == '-') {
            fields.push_back(field);
            field.clear();
        } else {
            field += static_cast<char>(tolower(static_cast<unsigned char>(*c)));
        }
    }
    fields.push_back(field);
    XFree(name);
    return fields;
}

}  // namespace

// The server's bitmap Times is italic only, its Courier oblique only: every
// slanted face is found in one slant or the other, in its family, weight
// and size, without a warning, and a later document finds it without a
// request.
TEST_F(GadgetTest, TargetTakesTheOtherSlantWhereOneIsMissing)
{
    constexpr int kPoints[] = {12, 20, 18, 14, 12, 10, 8};
    for (unsigned style : {HS_ITALIC, HS_ITALIC | HS_BOLD, HS_ITALIC | HS_FIXED, HS_ITALIC | HS_FIXED | HS_BOLD}) {
        for (int size = 0; size <= FONT_SMALLEST; size++) {
            const std::string face = std::to_string(style) + "/" + std::to_string(size);
            kt_test::StderrCapture capture;
            html_drawspecKetrel target(nullptr);
            target.Font(style, static_cast<FONTSIZE>(size));
            XFontStruct *f = target.content->gg_font();
            EXPECT_EQ(capture.text(), "") << face;
            const std::vector<std::string> fields = fontNameFields(d, f);
            ASSERT_GE(fields.size(), 9u) << face;
            EXPECT_EQ(fields[2], (style & HS_FIXED) ? "courier" : "times") << face;
            EXPECT_EQ(fields[3], (style & HS_BOLD) ? "bold" : "medium") << face;
            EXPECT_TRUE(fields[4] == "i" || fields[4] == "o") << face << ": " << fields[4];
            EXPECT_EQ(fields[8], std::to_string(kPoints[size] * 10)) << face;

            html_drawspecKetrel later(nullptr);
            const unsigned long before = XNextRequest(d);
            later.Font(style, static_cast<FONTSIZE>(size));
            EXPECT_EQ(later.content->gg_font(), f) << face;
            EXPECT_EQ(XNextRequest(d), before) << face;
        }
    }
}

TEST_F(GadgetTest, TargetEscapesLabelMarkupWithinTwiceTheLengthPlusOne)
{
    html_drawspecKetrel target(nullptr);
    EXPECT_STREQ(target.handleText("{FONT_BIG}a\\b"), "\\{FONT_BIG}a\\\\b");
    const std::string worst(1000, '{');
    EXPECT_EQ(std::string(target.handleText(worst.c_str())).size(), 2000u);
    EXPECT_EQ(target.escapeCapacity, 2001);
    EXPECT_EQ(target.escape.size(), 2001u);
    // Text with the markup measures like the characters themselves.
    target.Font(0, FONT_NORMAL);
    XFontStruct *f = target.content->gg_font();
    EXPECT_EQ(target.TextLength("{FONT_BIG}"), XTextWidth(f, "{FONT_BIG}", 10));
}

// The target measures text as a label text measures it with its markup
// escaped, in every face.
TEST_F(GadgetTest, TargetMeasuresTextAsAnEscapedLabel)
{
    html_drawspecKetrel target(nullptr);
    gfx_text label;
    for (unsigned style : {0u, 3u, 4u}) {
        target.Font(style, static_cast<FONTSIZE>(style));
        for (const char *s : {"", "a", "word", "{FONT_BIG}x{/FONT}", "a\\b\\", "_under_", "two\nlines\n", "\t\n\n"}) {
            label.NoUnderlineText(target.handleText(s));
            EXPECT_EQ(target.TextLength(s), label.width(target.content)) << s;
            EXPECT_EQ(target.TextHeight(s), label.height(target.content)) << s;
        }
    }
}

TEST_F(HtmlViewTest, TextGivenBeforeCreationIsLaidOutInTheContentWidth)
{
    std::string words = "<body>";
    for (int i = 0; i < 200; i++)
        words += "word ";
    make(words);
    const int r = view->RealSize();
    EXPECT_EQ(part()->contentWidth(), 300 - 2 * r - 24);
    EXPECT_EQ(part()->contentHeight(), 200 - 2 * r - 22);
    EXPECT_EQ(part()->docWidth, part()->contentWidth());
    EXPECT_GT(part()->docHeight, part()->contentHeight());
    hgadget *m = windowOf(master());
    EXPECT_EQ(m->gg_width(), part()->docWidth);
    EXPECT_TRUE(kt_test::mapped(d, m->gg_win()));
}

namespace {

// Two views side by side in an application window, the left one given the
// document before Init opens the display, the right one after the window
// is created: what differs between what they show, "" when nothing does.
std::string viewsGivenTheDocumentBeforeAndAfterInit()
{
    const char *document = "<body bgcolor=#f4f4ec><h2>A heading</h2><p>Words in <b>bold</b>, <i>italic</i> "
                           "and <tt>fixed</tt> type, <font size=1>large</font> and <font size=6>small</font>, "
                           "wrap at the width of the view; <a href=x>a link</a> wraps with them.</p>"
                           "<ul><li>one<li>two</ul><p align=center>centred</p></body>";
    html_gadget early, late;
    for (html_gadget *view : {&early, &late}) {
        view->MinCols(50);
        view->MinRows(12);
    }
    // Replaced before the display opens, too.
    early.Text("<body>an earlier <a href=y>document</a>");
    early.Text(document);
    group views;
    appwindow window;
    kt_test::CommandLine line({"demo"});
    if (window.Init(line.argc, line.argv.data()) != 1)
        return "Init failed";
    views.Horiz();
    views.Add(early)->Add(late);
    window.SetGroup(views);
    window.Create();
    late.Text(document);
    phtml_gadget *a = phtml_gadget::of(&early), *b = phtml_gadget::of(&late);
    const int w = a->contentWidth(), h = a->contentHeight();
    if (w != b->contentWidth() || h != b->contentHeight())
        return "the views differ in size";
    auto shown = [&](phtml_gadget *p) { return kt_test::pixels(early.display(), p->content->gg_win(), 0, 0, w, h); };
    if (kt_test::waitUntil([&] {
            drain();
            const std::vector<unsigned long> right = shown(b);
            // Drawn once the link's text is.
            return std::count(right.begin(), right.end(), 0x0000ccul) > 0 && shown(a) == right;
        }))
        return "";
    const std::vector<unsigned long> left = shown(a), right = shown(b);
    size_t differ = 0;
    for (size_t i = 0; i < left.size(); i++)
        differ += left[i] != right[i];
    return std::to_string(differ) + " of " + std::to_string(left.size()) + " pixels differ";
}

// Ends the process: 0 when the views look the same and nothing was written
// to standard error.
void compareViewsGivenTheDocumentBeforeAndAfterInit()
{
    kt_test::displayName();
    kt_test::TempHome home;
    setenv("USER", "tester", 0);
    std::string differs, warnings;
    {
        kt_test::StderrCapture capture;
        differs = viewsGivenTheDocumentBeforeAndAfterInit();
        warnings = capture.text();
    }
    fprintf(stderr, "%s\n%s", differs.c_str(), warnings.c_str());
    exit(differs.empty() && warnings.empty() ? 0 : 1);
}

}  // namespace

// Every gadget may be configured before the display opens: the view lays
// its document out once it has its fonts, and says nothing meanwhile.
TEST(HtmlViewBeforeInit, ADocumentGivenBeforeTheDisplayOpensIsShownAsOneGivenAfterCreation)
{
    // The display opens once per process: the test runs in one of its own.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(compareViewsGivenTheDocumentBeforeAndAfterInit(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(HtmlViewTest, TextAndLinksAreDrawnWhereTheLayoutPutsThem)
{
    make("<body>MMMM <a href=t>LLLL</a> {FONT_BIG}");
    html_textitem *word = firstWord(master());
    html_box *link = firstLink(master());
    ASSERT_TRUE(word && link);
    hgadget *m = windowOf(master()), *l = windowOf(link);
    EXPECT_TRUE(kt_test::waitUntil([&] {
        drain();
        return anyPixel(d, m->gg_win(), word->x, word->y, word->width, word->height, 0x000000);
    }));
    EXPECT_FALSE(anyPixel(d, m->gg_win(), word->x + word->width + 2, 0, 3, word->height, 0x000000));
    html_textitem *linkWord = firstWord(link);
    ASSERT_NE(linkWord, nullptr);
    EXPECT_TRUE(kt_test::waitUntil([&] {
        drain();
        return anyPixel(d, l->gg_win(), linkWord->x, linkWord->y, linkWord->width, linkWord->height, 0x0000cc);
    }));
    EXPECT_TRUE(anyPixel(d, l->gg_win(), 0, 0, l->gg_width(), l->gg_height(), 0xff0000));
    // The braces of label markup are drawn, not taken as a font change.
    html_item *last = nullptr;
    for (html_item *item = master()->first; item; item = item->next)
        if (dynamic_cast<html_textitem *>(item))
            last = item;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(static_cast<html_textitem *>(last)->text, "{FONT_BIG}");
    EXPECT_EQ(last->width, XTextWidth(m->gg_font(), "{FONT_BIG}", 10));
}

TEST_F(HtmlViewTest, KeysScrollWithinTheDocument)
{
    make(lines(100));
    giveKeys();
    phtml_gadget *p = part();
    hgadget *m = windowOf(master());
    const int half = p->contentHeight() / 2, bottom = p->docHeight - p->contentHeight();
    ASSERT_GT(bottom, half + 20);
    struct Step {
        KeySym key;
        int v;
    } steps[] = {
        {XK_Down, 10}, {XK_Down, 20}, {XK_Up, 10}, {XK_Next, 10 + half}, {XK_Prior, 10},
        {XK_End, bottom}, {XK_Down, bottom}, {XK_Home, 0}, {XK_Up, 0},
    };
    for (const Step &s : steps) {
        key(s.key);
        EXPECT_EQ(p->vscroller.Position(), s.v) << XKeysymToString(s.key);
        EXPECT_EQ(m->y, -s.v) << XKeysymToString(s.key);
    }
    // A new text starts at the top again.
    key(XK_End);
    view->Text(lines(50).c_str());
    EXPECT_EQ(part()->vscroller.Position(), 0);
    EXPECT_EQ(windowOf(master())->y, 0);
}

// Documents far larger than the protocol's 16-bit window sizes: 8,000 lines
// of preformatted text, and one line of 10,000 characters.  Short lines
// leave the right part of each row empty, so ink there comes from the one
// long line that is looked for.
class HtmlLargeDocumentTest : public HtmlViewTest {
protected:
    static std::string tall()
    {
        std::string s = "<body><pre>";
        for (int i = 0; i < 8000; i++)
            s += i == 4000 ? "middle" + std::string(30, 'M') + "\n" : "l" + std::to_string(i) + "\n";
        return s + "last" + std::string(30, 'M') + "<a href=end>end</a>\n</pre>";
    }
    // The content window, whose pixels include those of the boxes' windows.
    Window contentWindow() { return part()->content->gg_win(); }
    // Whether the view shows ink in the part of `item` from `from` pixels
    // on, where the layout and the scroll positions put it.
    bool shown(html_textitem *item, int from)
    {
        const int x = item->x + from - part()->hscroller.Position(), y = item->y - part()->vscroller.Position();
        if (x < 0 || y < 0 || x + 20 > part()->contentWidth() || y + item->height > part()->contentHeight())
            return false;
        return kt_test::waitUntil([&] {
            drain();
            return anyPixel(d, contentWindow(), x, y, std::min(item->width - from, part()->contentWidth() - x),
                            item->height, 0x000000);
        });
    }
};

TEST_F(HtmlLargeDocumentTest, EveryLineOfATallDocumentCanBeScrolledToAndIsDrawn)
{
    make(tall());
    giveKeys();
    phtml_gadget *p = part();
    html_textitem *last = wordStarting(master(), "last"), *middle = wordStarting(master(), "middle");
    ASSERT_TRUE(last && middle);
    ASSERT_GT(p->docHeight, 2 * 32767);

    key(XK_End);
    EXPECT_EQ(p->vscroller.Position(), p->docHeight - p->contentHeight());
    EXPECT_TRUE(shown(last, 100)) << "last line at " << last->y;
    // The link after it stands where the layout puts it, and takes clicks.
    html_box *link = firstLink(master());
    ASSERT_NE(link, nullptr);
    hgadget *l = windowOf(link);
    EXPECT_TRUE(kt_test::mapped(d, l->gg_win()));
    EXPECT_EQ(placeIn(d, l->gg_win(), contentWindow()),
              std::make_pair(link->x - p->hscroller.Position(), link->y - p->vscroller.Position()));
    handle(&HtmlViewTest::remember);
    {
        StdoutCapture out;
        clickOn(l);
        EXPECT_EQ(out.text(), "clicked hyperlink end\n");
    }

    // Scrolling near the end keeps the layout: an item's place planted far
    // above the shown part survives, and the last line comes back.
    html_textitem *first = wordStarting(master(), "l0");
    ASSERT_NE(first, nullptr);
    first->x = 12345;
    for (KeySym k : {XK_Up, XK_Up, XK_Prior, XK_Prior, XK_End})
        key(k);
    EXPECT_EQ(first->x, 12345);
    EXPECT_TRUE(shown(last, 100));
    first->x = 0;

    // The middle of the document, and a marking dragged across a line there.
    p->moveto(0, middle->y - 40);
    EXPECT_TRUE(shown(middle, 100)) << "middle line at " << middle->y;
    hgadget *m = windowOf(master());
    const int top = middle->y - p->vscroller.Position() + middle->height / 2;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, contentWindow(), m->gg_win(), 2, top, &x, &y, &child);
    kt_test::pointAt(m, x, y);
    kt_test::pressButton(d, 1);
    drain();
    kt_test::pointAt(m, x + middle->width - 10, y);
    drain();
    kt_test::releaseButton(d, 1);
    drain();
    EXPECT_EQ(std::string(master()->marked).substr(0, 10), "middleMMMM");

    // Home comes back to the first line; the link, far below, is left out.
    key(XK_Home);
    EXPECT_TRUE(kt_test::waitUntil([&] {
        drain();
        return anyPixel(d, contentWindow(), first->x, first->y, first->width, first->height, 0x000000);
    }));
    EXPECT_FALSE(kt_test::mapped(d, l->gg_win()));
}

TEST_F(HtmlLargeDocumentTest, TheEndOfAVeryWideLineCanBeScrolledToAndIsDrawn)
{
    make("<body><pre>M" + std::string(10000, ' ') + "MMMMMMMMMM\nshort\n</pre>");
    phtml_gadget *p = part();
    html_textitem *wide = wordStarting(master(), "M");
    ASSERT_NE(wide, nullptr);
    ASSERT_GT(p->docWidth, 32767);
    const int tail = wide->width - XTextWidth(windowOf(master())->gg_font(), "MMMMMMMMMM", 10);
    p->moveto(p->docWidth, 0);
    EXPECT_EQ(p->hscroller.Position(), p->docWidth - p->contentWidth());
    EXPECT_TRUE(shown(wide, tail));
    p->moveto(0, 0);
    EXPECT_TRUE(shown(wide, 0));
}

TEST_F(HtmlViewTest, ReplacingADocumentWithManyLinksIndexesThePendingEventsOnce)
{
    constexpr int kLinks = 200, kPending = 400;
    std::string doc = "<body>";
    for (int i = 0; i < kLinks; i++)
        doc += "<a href=t>link</a> ";
    make(doc);
    // Events that wait in Xlib's queue while the document goes: each freed
    // link window must not have all of them indexed again.
    Window other = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = other;
    message.xclient.format = 32;
    for (int i = 0; i < kPending; i++)
        XSendEvent(d, other, False, NoEventMask, &message);
    XSync(d, False);
    ASSERT_GE(QLength(d), kPending);
    const unsigned long before = kt_internal::eventsIndexed();
    view->Text("<body>no links");
    const unsigned long moved = kt_internal::eventsIndexed() - before;
    EXPECT_LE(moved, 2ul * (kPending + kLinks));
    EXPECT_EQ(firstLink(master()), nullptr);
    XDestroyWindow(d, other);
    drain();
}

TEST_F(HtmlViewTest, AClickOnALinkReportsItsTargetAsData)
{
    make("<body>see <a href=\"http://x/%s%n%d\">here</a>");
    handle(&HtmlViewTest::remember);
    StdoutCapture out;
    clickOn(windowOf(firstLink(master())));
    EXPECT_EQ(out.text(), "clicked hyperlink http://x/%s%n%d\n");
    EXPECT_EQ(targets, std::vector<std::string>{"http://x/%s%n%d"});
    // A click on plain text runs nothing.
    clickOn(windowOf(master()));
    EXPECT_EQ(targets.size(), 1u);
}

// A click lands in the window on top where the word is drawn: on a link
// that is also an anchor it reports the link's target, and the words after
// the link are no link.
TEST_F(HtmlViewTest, AClickOnALinkThatIsAlsoAnAnchorReportsItsTarget)
{
    make("<body>see <a href=\"x.html\" name=\"n\">here</a> after");
    handle(&HtmlViewTest::remember);
    hgadget *document = windowOf(master());
    const auto *target = static_cast<html_drawspecKetrel *>(master()->target);
    StdoutCapture out;
    for (const char *word : {"here", "after"}) {
        int x = 0, y = 0;
        ASSERT_TRUE(wordPlace(master(), word, 0, 0, x, y)) << word;
        kt_test::pointAt(document, x - target->originx, y - target->originy);
        kt_test::click(d, 1);
        drain();
        EXPECT_EQ(targets, std::vector<std::string>{"x.html"}) << "after a click on " << word;
    }
    EXPECT_EQ(out.text(), "clicked hyperlink x.html\n");
}

TEST_F(HtmlViewTest, ALinkCallbackMayReplaceTheTextOrDeleteTheView)
{
    make("<body><a href=first>first</a>");
    handle(&HtmlViewTest::replace);
    StdoutCapture out;
    clickOn(windowOf(firstLink(master())));
    ASSERT_EQ(targets, std::vector<std::string>{"first"});
    EXPECT_EQ(firstWord(master())->text, "replaced");
    handle(&HtmlViewTest::destroy);
    clickOn(windowOf(firstLink(master())));
    EXPECT_EQ(targets, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(view, nullptr);
    drain();
}

TEST_F(HtmlViewTest, ADragMarksTextIntoPrimaryUntilAnotherClientTakesIt)
{
    make("<body>alpha beta gamma");
    hgadget *m = windowOf(master());
    html_textitem *alpha = firstWord(master());
    kt_test::pointAt(m, 1, alpha->height / 2);
    kt_test::pressButton(d, 1);
    drain();
    kt_test::pointAt(m, alpha->width + 20, alpha->height / 2);
    drain();
    kt_test::releaseButton(d, 1);
    drain();
    EXPECT_EQ(XGetSelectionOwner(d, XA_PRIMARY), m->gg_win());
    EXPECT_EQ(std::string(master()->marked).substr(0, 6), "alpha ");
    EXPECT_TRUE(m->markflag);

    Display *other = kt_test::openDisplay();
    Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(other, XA_PRIMARY, w, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(kt_test::waitUntil([&] {
        drain();
        return !m->markflag;
    }));
    EXPECT_EQ(master()->firstmarked, nullptr);
    XDestroyWindow(other, w);
    XCloseDisplay(other);
}

TEST_F(HtmlViewTest, ADragOverLinksAndAnchorsCopiesTheTextShown)
{
    make("<body>Second para with <a href=x>a link</a> and <a name=n>an anchor</a> inside.", 480);
    hgadget *m = windowOf(master());
    html_textitem *first = firstWord(master()), *last = wordStarting(master(), "inside");
    ASSERT_TRUE(first && last);
    ASSERT_EQ(last->y, first->y) << "the sentence fits one line";
    kt_test::pointAt(m, 1, first->height / 2);
    kt_test::pressButton(d, 1);
    drain();
    kt_test::pointAt(m, last->x + last->width + 5, first->height / 2);
    drain();
    kt_test::releaseButton(d, 1);
    drain();
    ASSERT_EQ(XGetSelectionOwner(d, XA_PRIMARY), m->gg_win());
    EXPECT_EQ(primaryReadByXclip(), "Second para with a link and an anchor inside.");
}

// A drag that leaves the text below its last line or above its first copies
// everything shown from where it started to that end of the text.
TEST_F(HtmlViewTest, ADragPastEitherEndOfTheTextCopiesUpToThatEnd)
{
    struct Case {
        const char *name;
        const char *pressed;    // the word pressed on: at its left edge, or past the end of its line
        bool pastTheLine;
        int releasedAt;         // rows above (negative) or below the master box's window
        const char *copied;
    } cases[] = {
        {"down below the end", "beta", false, 40, "beta\ngamma delta\n"},
        {"up above the first line", "delta", true, -8, "alpha beta\ngamma delta"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make("<body>alpha beta<br>gamma delta");
        hgadget *m = windowOf(master());
        html_textitem *word = wordStarting(master(), c.pressed);
        ASSERT_NE(word, nullptr);
        const int y = word->y + word->height / 2;
        kt_test::pointAt(m, c.pastTheLine ? word->x + word->width + 10 : word->x + 1, y);
        kt_test::pressButton(d, 1);
        drain();
        kt_test::pointAt(m, 20, c.releasedAt < 0 ? c.releasedAt : m->gg_height() + c.releasedAt);
        drain();
        kt_test::releaseButton(d, 1);
        drain();
        ASSERT_EQ(XGetSelectionOwner(d, XA_PRIMARY), m->gg_win());
        EXPECT_EQ(primaryReadByXclip(), c.copied);
    }
}

// Measured with the faces the view uses: an anchor in a heading keeps its
// words on one line, as wide as they are; a link longer than the view
// wraps inside it, every word drawn, and the text after it starts below.
TEST_F(HtmlViewTest, LinksAndAnchorsWrapWithinTheViewOnlyWhenLongerThanALine)
{
    make("<body><h2><a name=s1>Section one two</a></h2>after");
    html_box *anchor = firstLink(master());
    ASSERT_NE(anchor, nullptr);
    XFontStruct *h2 = XLoadQueryFont(d, "-*-times-bold-r-*-*-*-180-*-*-*-*-*-*");
    ASSERT_NE(h2, nullptr);
    const char heading[] = "Section one two";
    EXPECT_EQ(anchor->width, XTextWidth(h2, heading, sizeof heading - 1));
    EXPECT_EQ(anchor->height, h2->ascent + h2->descent);
    XFreeFont(d, h2);
    EXPECT_EQ(windowOf(anchor)->gg_width(), anchor->width);
    html_item *holder = firstHolder(master());
    ASSERT_NE(holder, nullptr);
    html_textitem *after = wordStarting(master(), "after");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->x, 0);
    EXPECT_GE(after->y, holder->y + holder->height);

    std::string words;
    for (int i = 0; i < 30; i++)
        words += " word" + std::to_string(i);
    make("<body>before <a href=x>" + words + "</a> after", 200);
    html_box *link = firstLink(master());
    ASSERT_NE(link, nullptr);
    holder = firstHolder(master());
    ASSERT_NE(holder, nullptr);
    const int width = part()->contentWidth();
    EXPECT_EQ(part()->docWidth, width);
    EXPECT_LE(holder->x + holder->width, width);
    EXPECT_EQ(windowOf(link)->gg_width(), holder->width);
    html_textitem *lastWord = wordStarting(link, "word29");
    ASSERT_NE(lastWord, nullptr);
    EXPECT_GT(lastWord->y, 0);
    ASSERT_LE(lastWord->x + lastWord->width, windowOf(link)->gg_width());
    ASSERT_LE(lastWord->y + lastWord->height, windowOf(link)->gg_height());
    EXPECT_TRUE(kt_test::waitUntil([&] {
        drain();
        return anyPixel(d, windowOf(link)->gg_win(), lastWord->x, lastWord->y, lastWord->width, lastWord->height,
                        0x0000cc);
    }));
    after = wordStarting(master(), "after");
    ASSERT_NE(after, nullptr);
    EXPECT_GE(after->y, holder->y + holder->height);
}

TEST_F(HtmlViewTest, AResizeLaysOutAgainInTheSameWindows)
{
    std::string words = "<body>";
    for (int i = 0; i < 100; i++)
        words += "word <a href=x>link</a> ";
    make(words);
    const Window m = windowOf(master())->gg_win(), l = windowOf(firstLink(master()))->gg_win();
    const int before = part()->docHeight;
    view->Resize(200, 200);
    drain();
    EXPECT_EQ(windowOf(master())->gg_win(), m);
    EXPECT_EQ(windowOf(firstLink(master()))->gg_win(), l);
    EXPECT_EQ(part()->docWidth, part()->contentWidth());
    EXPECT_GT(part()->docHeight, before);
}

TEST_F(HtmlViewTest, LockAndBlockReachTheScrollBars)
{
    make(lines(3));
    view->Lock();
    EXPECT_TRUE(part()->hscroller.gg_locked() && part()->vscroller.gg_locked());
    view->Unlock();
    EXPECT_FALSE(part()->hscroller.gg_locked() || part()->vscroller.gg_locked());
}

// A word or a preformatted line longer than the server takes in one
// request: the program goes on and the start is drawn where the layout
// puts it.
TEST_F(HtmlViewTest, TextLongerThanOneRequestShowsItsStart)
{
    const std::string word(300000, 'M');
    for (const std::string &document : {"<body>" + word, "<body><pre>" + word + " M</pre>"}) {
        make(document);
        html_textitem *first = firstWord(master());
        ASSERT_NE(first, nullptr);
        hgadget *m = windowOf(master());
        EXPECT_TRUE(kt_test::waitUntil([&] {
            drain();
            return anyPixel(d, m->gg_win(), first->x, first->y, 50, first->height, 0x000000);
        }));
    }
}

TEST_F(HtmlViewTest, HostileDocumentsShowWithoutHarm)
{
    // Deeper than the bound on nested links, each unclosed link spanning
    // the rest of the document (the parser's tests nest far deeper).
    std::string nested = "<body>";
    for (int i = 0; i < 50; i++)
        nested += "<a href=x><b><ul><li>";
    for (const std::string &document : {std::string(1 << 20, 'x'), nested, std::string("<"), std::string()}) {
        make(document);
        EXPECT_TRUE(view->gg_win());
    }
    view->Text(nullptr);
    drain();
}


// Keys that only scroll lay nothing out again, and the drawing that the
// uncovered part needs visits the items of the shown rows, not the
// document's, even where the view leaves the band its windows stand in.
TEST_F(HtmlLargeDocumentTest, ScrollingLaysNothingOutAndDrawsOnlyTheShownRows)
{
    make(tall());
    giveKeys();
    unsigned long items = 0;
    for (html_item *item = master()->first; item; item = item->next)
        items++;
    for (KeySym k : {XK_End, XK_Prior, XK_Up, XK_Home, XK_Next, XK_Down, XK_End}) {
        const kt_internal::HtmlCounts before = kt_internal::htmlCounts();
        key(k);
        const kt_internal::HtmlCounts &after = kt_internal::htmlCounts();
        EXPECT_EQ(after.layouts, before.layouts) << XKeysymToString(k);
        // However the exposures come, each drawing visits a small part of
        // the document's items (the shown part is a few dozen lines of the
        // 8,000).
        const unsigned long draws = after.draws - before.draws;
        EXPECT_GT(draws, 0ul) << XKeysymToString(k);
        EXPECT_LE(after.itemsDrawn - before.itemsDrawn, draws * (items / 20)) << XKeysymToString(k);
    }
    // What is drawn is still the shown part.
    html_textitem *last = wordStarting(master(), "last");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(shown(last, 100));
}

// A document that changes its font at every word: each distinct face is
// looked up by its name once, while the view is made, resized and drawn.
TEST_F(HtmlViewTest, EachFaceIsResolvedOncePerDocument)
{
    std::string doc = "<body>";
    for (int i = 0; i < 100; i++)
        doc += "a <b>b</b> <i>c</i> <tt>d</tt> <b><i>e</i></b> <font size=1>f</font> ";
    const unsigned long before = kt_internal::htmlCounts().fontsResolved;
    make(doc);
    view->Resize(250, 180);
    drain();
    giveKeys();
    key(XK_End);
    // Plain, bold, italic, fixed, bold italic, and the largest size.
    EXPECT_LE(kt_internal::htmlCounts().fontsResolved - before, 6ul);
    // The faces are those the names give.
    html_textitem *bold = wordStarting(master(), "b");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->width, XTextWidth(FindFont("-*-times-bold-r-*-*-*-120-*-*-*-*-*-*"), "b", 1));
}

// The boxes' windows select no structure events, and a resize that leaves
// the lines as they were moves none of them: another client watching the
// master box's window sees no configuration of its children.
TEST_F(HtmlViewTest, BoxWindowsAreNotReconfiguredUnlessTheyMove)
{
    std::string words = "<body>";
    for (int i = 0; i < 50; i++)
        words += "word <a href=x>link</a> ";
    make(words, 300, 300);
    const Window top = windowOf(master())->gg_win(), link = windowOf(firstLink(master()))->gg_win();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, link, &a));
    EXPECT_EQ(a.your_event_mask & StructureNotifyMask, 0);
    EXPECT_NE(a.your_event_mask & ExposureMask, 0);

    Display *watcher = XOpenDisplay(DisplayString(d));
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, top, SubstructureNotifyMask);
    XSync(watcher, False);
    auto childConfigurations = [&](int w, int h) {
        view->Resize(w, h);
        drain();
        XSync(d, False);
        XSync(watcher, False);
        int count = 0;
        XEvent ev;
        while (XCheckTypedEvent(watcher, ConfigureNotify, &ev))
            count += ev.xconfigure.window != top;
        return count;
    };
    // Taller only: the content width and so the lines stay.
    EXPECT_EQ(childConfigurations(300, 340), 0);
    // Narrower: the links move.
    EXPECT_GT(childConfigurations(200, 340), 0);
    XCloseDisplay(watcher);
}

// However the document arrives, showing it lays it out once, and every
// box's window is made where that layout puts it: none is moved or resized
// afterwards, thousands of requests for a long document.
TEST_F(HtmlViewTest, ShowingADocumentLaysItOutOnceAndMakesEachWindowWhereItStays)
{
    std::string words = "<body>";
    for (int i = 0; i < 40; i++)
        words += "word <a href=x>link " + std::to_string(i) + "</a> <a name=n" + std::to_string(i) + ">here</a> ";
    struct Case {
        const char *name;
        bool shownFirst;
    };
    for (const Case &c : {Case{"text given before the view is made", false}, Case{"text replacing a shown one", true}}) {
        SCOPED_TRACE(c.name);
        if (c.shownFirst)
            make("<body>first <a href=y>old</a>");
        const kt_internal::HtmlCounts before = kt_internal::htmlCounts();
        if (c.shownFirst) {
            view->Text(words.c_str());
            drain();
        } else {
            make(words);
        }
        const kt_internal::HtmlCounts &after = kt_internal::htmlCounts();
        EXPECT_EQ(after.layouts - before.layouts, 1ul);
        EXPECT_EQ(after.windowsReplaced - before.windowsReplaced, 0ul);
        const Window m = windowOf(master())->gg_win();
        int links = 0;
        for (html_item *item = master()->first; item; item = item->next)
            if (auto *b = dynamic_cast<html_box2item *>(item)) {
                links++;
                EXPECT_EQ(placeIn(d, windowOf(b->box)->gg_win(), m), std::make_pair(b->x, b->y)) << links;
            }
        EXPECT_EQ(links, 80);
    }
}

// Leaving the band places again only the links that meet the old band or
// the new one: every link's window is still mapped exactly when it meets the
// band, and stands where the layout puts it.
TEST_F(HtmlLargeDocumentTest, LeavingTheBandPlacesOnlyTheLinksOfTheOldAndNewBands)
{
    std::string doc = "<body><pre>";
    for (int i = 0; i < 8000; i++)
        doc += i % 8 ? "l" + std::to_string(i) + "\n" : "<a href=t>link " + std::to_string(i) + "</a>\n";
    make(doc + "</pre>");
    giveKeys();
    phtml_gadget *p = part();
    ASSERT_GT(p->docHeight, 2 * 32767);
    std::vector<html_box *> links;
    for (html_item *item = master()->first; item; item = item->next)
        if (auto *b = dynamic_cast<html_box2item *>(item))
            links.push_back(b->box);
    ASSERT_EQ(links.size(), 1000u);
    auto inBand = [&](const html_box *b) {
        return b->y + b->height > p->vspan.from && b->y < p->vspan.from + p->vspan.size;
    };
    for (KeySym k : {XK_End, XK_Home, XK_End}) {
        const unsigned long oldBand = std::count_if(links.begin(), links.end(), inBand);
        const unsigned long before = kt_internal::htmlCounts().boxesPlaced;
        key(k);
        const unsigned long newBand = std::count_if(links.begin(), links.end(), inBand);
        ASSERT_GT(newBand, 0u) << XKeysymToString(k);
        // The links of both bands, and the master box.
        EXPECT_LE(kt_internal::htmlCounts().boxesPlaced - before, oldBand + newBand + 1) << XKeysymToString(k);
        for (html_box *b : links) {
            const Window w = windowOf(b)->gg_win();
            ASSERT_EQ(kt_test::mapped(d, w), inBand(b)) << XKeysymToString(k) << " link at " << b->y;
            if (inBand(b)) {
                EXPECT_EQ(placeIn(d, w, contentWindow()),
                          std::make_pair(b->x - p->hscroller.Position(), b->y - p->vscroller.Position()))
                    << XKeysymToString(k);
            }
        }
    }
}


// Every box's window is inside its enclosing box's, and all of them inside
// the view's: freeing the view or its document leaves none of them on the
// server, and deleting the view takes one request for its whole tree
// besides one for each window's GC, not one more for each window.
TEST_F(HtmlViewTest, FreeingTheViewOrItsDocumentLeavesNoneOfItsWindows)
{
    std::string doc = "<body>";
    for (int i = 0; i < 30; i++)
        doc += "<a name=n" + std::to_string(i) + ">anchor <a href=x>nested link</a></a> and <a href=y>a link</a> ";
    struct Case {
        const char *name;
        std::function<void()> free;
        bool counted;
    } cases[] = {
        {"the document replaced", [&] { view->Text("<body>plain words"); }, false},
        {"the view deleted", [&] { view.reset(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(doc);
        XSync(d, False);
        const std::vector<Window> all = kt_test::windowsBelow(d, view->gg_win());
        std::vector<Window> old = kt_test::windowsBelow(d, part()->content->gg_win());
        ASSERT_GT(old.size(), 90u) << "a window for each link and anchor";
        old.push_back(part()->content->gg_win());
        const unsigned long before = XNextRequest(d);
        c.free();
        const unsigned long requests = XNextRequest(d) - before;
        if (c.counted) {
            // Each window's GC, the view's own, the tree, and a few
            // resources that the windows shared (the hand cursor, colours);
            // a request per window on top of its GC would double it.
            EXPECT_LE(requests, all.size() + 10);
        }
        drain();
        const std::vector<Window> left = kt_test::windowsBelow(d, window->window());
        for (Window w : old)
            EXPECT_EQ(std::count(left.begin(), left.end(), w), 0) << w;
    }
}

namespace {

// The pixel the server gives a colour in the default colour map.
unsigned long serverPixel(Display *d, const char *name)
{
    const Colormap map = DefaultColormap(d, DefaultScreen(d));
    XColor colour;
    if (!XParseColor(d, map, name, &colour) || !XAllocColor(d, map, &colour))
        return ~0UL;
    return colour.pixel;
}

// A point of the view's content area, and the pixel expected there.
struct Expected {
    const char *where;
    int x, y;
    unsigned long pixel;
};

// The points whose pixels, read from the view's window, differ from those
// expected: "" once the view shows them all.
std::string mismatches(html_gadget *view, const std::vector<Expected> &points)
{
    const hgadget *content = phtml_gadget::of(view)->content;
    std::string out;
    for (const Expected &e : points) {
        const unsigned long p = kt_test::pixel(view->display(), view->gg_win(), content->x + e.x, content->y + e.y);
        if (p != e.pixel) {
            char line[120];
            snprintf(line, sizeof line, "%s (%d,%d): %06lx, not %06lx; ", e.where, e.x, e.y, p, e.pixel);
            out += line;
        }
    }
    return out;
}

std::string windowSize(Display *d, Window w)
{
    Window root;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return "none";
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

// The body's colour fills the whole view, beyond a document shorter than
// it and after the view grows, and goes with its document; a document
// without one shows as before.  The document's windows keep their sizes
// (content window, master box's window), which a program may read: what
// lies outside them takes the colour.
TEST_F(HtmlViewTest, TheBodysColourFillsTheWholeView)
{
    const unsigned long yellow = serverPixel(d, "#ffff00"), boxGrey = serverPixel(d, "#cccccc");
    const std::string coloured = "<body bgcolor=\"#ffff00\">short</body>", plain = "<body>short</body>";
    std::string tall = "<body bgcolor=\"#ffff00\">";
    for (int i = 0; i < 60; i++)
        tall += "line " + std::to_string(i) + "<br>";
    auto showColoured = [&] {
        make(coloured, 300, 300);
        EXPECT_TRUE(kt_test::waitUntil([&] {
            drain();
            return mismatches(view.get(), {{"bottom", 2, part()->contentHeight() - 2, yellow}}).empty();
        }));
    };
    struct Case {
        const char *name;
        std::function<void()> show;
        bool colouredView;
        const char *contentSize, *documentSize;
    } cases[] = {
        {"short, with a colour", [&] { make(coloured, 300, 300); }, true, "270x272", "270x14"},
        {"short, without", [&] { make(plain, 300, 300); }, false, "270x272", "270x14"},
        {"taller than the view, with a colour", [&] { make(tall, 300, 300); }, true, "270x272", "270x854"},
        {"short, with a colour, after the view grows",
         [&] {
             showColoured();
             view->Resize(400, 380);
         },
         true, "370x352", "370x14"},
        {"short, without, after one with a colour",
         [&] {
             showColoured();
             view->Text(plain.c_str());
         },
         false, "270x272", "270x14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        html_textitem *word = firstWord(master());
        ASSERT_NE(word, nullptr);
        const int w = part()->contentWidth(), h = part()->contentHeight();
        const unsigned long below = c.colouredView ? yellow : view->col_background();
        const unsigned long beside = c.colouredView ? yellow : boxGrey;
        const std::vector<Expected> points = {
            {"right of the first word", w - 3, word->y + word->height / 2, beside},
            {"bottom left", 2, h - 2, below},
            {"bottom right", w - 2, h - 2, below},
        };
        std::string shown;
        kt_test::waitUntil([&] {
            drain();
            return (shown = mismatches(view.get(), points)).empty();
        });
        EXPECT_EQ(shown, "");
        EXPECT_EQ(windowSize(d, part()->content->gg_win()), c.contentSize);
        EXPECT_EQ(windowSize(d, windowOf(master())->gg_win()), c.documentSize);
    }
}

namespace {

// The item that holds the box of the link or anchor named `data`, and its
// place in the master box.
html_box2item *holderOf(html_box *box, const std::string &data, int x, int y, int &hx, int &hy)
{
    for (html_item *item = box->first; item; item = item->next)
        if (auto *b = dynamic_cast<html_box2item *>(item)) {
            if (b->box->GetData() == data) {
                hx = x + b->x;
                hy = y + b->y;
                return b;
            }
            if (html_box2item *inner = holderOf(b->box, data, x + b->x, y + b->y, hx, hy))
                return inner;
        }
    return nullptr;
}

}  // namespace

// An anchor shows nothing of its own on a coloured page: its window, an
// empty anchor's single pixel too, is in the colour of the page or of the
// link it stands in, and it stands under its name where the layout puts it.
TEST_F(HtmlViewTest, AnchorsShowTheColourTheyStandOn)
{
    const unsigned long yellow = serverPixel(d, "#ffff00"), red = serverPixel(d, "#ff0000");
    make("<body bgcolor=\"#ffff00\">here <a name=empty></a>and <a href=x name=both>linked</a> and "
         "<a name=words>two words</a> <a href=y><a name=inner>in link</a></a>",
         480);
    struct Case {
        const char *anchor;
        bool atItsSpace;        // else its top left pixel
        unsigned long pixel;
    } cases[] = {
        {"empty", false, yellow},
        {"both", false, yellow},
        {"words", true, yellow},
        {"inner", true, red},
    };
    std::vector<Expected> points;
    for (const Case &c : cases) {
        int x = 0, y = 0;
        html_box2item *holder = holderOf(master(), c.anchor, 0, 0, x, y);
        ASSERT_NE(holder, nullptr) << c.anchor;
        const Window parent = windowOf(holder->owner)->gg_win();
        EXPECT_EQ(placeIn(d, windowOf(holder->box)->gg_win(), parent), std::make_pair(holder->x, holder->y))
            << c.anchor;
        if (c.atItsSpace) {
            html_item *space = holder->box->first;
            while (space && !dynamic_cast<html_spaceitem *>(space))
                space = space->next;
            ASSERT_NE(space, nullptr) << c.anchor;
            x += space->x + space->width / 2;
            y += space->y + space->height / 2;
        }
        points.push_back({c.anchor, x, y, c.pixel});
    }
    std::string shown;
    kt_test::waitUntil([&] {
        drain();
        return (shown = mismatches(view.get(), points)).empty();
    });
    EXPECT_EQ(shown, "");
}
