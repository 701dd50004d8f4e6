/* The HTML parser without a display: documents and the items they become,
 * the text and link targets they show once laid out, the entity table and
 * its translation, attribute lookup, the parser's stacks, and hostile
 * documents, each of which must give a defined result with bounded
 * nesting. */
#include "html_fixture.h"

#include "html/html_stack_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string itemsOf(const std::string &document)
{
    FakeTargets fake;
    html_parser parser(document.c_str());
    return describe(parser.master);
}

// How deep sub-boxes nest in a box.
int boxDepth(html_box *box)
{
    int deepest = 0;
    for (html_item *item = box->first; item; item = item->next)
        if (auto *b = dynamic_cast<html_box2item *>(item))
            deepest = std::max(deepest, 1 + boxDepth(b->box));
    return deepest;
}

// Receives the target of a clicked link.
struct LinkTarget : callable {
    void clicked(callable *, char *target) { last = target; }
    std::string last;
};

struct PlacedText {
    int y, x;
    std::string text;
};

// The words and spaces shown by a box and its sub-boxes, placed in the
// master box; a word a click on which reports a link target is followed
// by the target in braces: a click reaches the innermost box's window.
void collectText(html_box *box, int x, int y, LinkTarget &link, std::vector<PlacedText> &out)
{
    for (html_item *item = box->first; item; item = item->next) {
        if (item->skipped())
            continue;
        if (auto *b = dynamic_cast<html_box2item *>(item)) {
            collectText(b->box, x + b->box->x, y + b->box->y, link, out);
        } else if (auto *t = dynamic_cast<html_textitem *>(item)) {
            std::string text(t->text);
            link.last.clear();
            box->Callback();
            if (!link.last.empty())
                text += "{" + link.last + "}";
            out.push_back({y + item->y, x + item->x, text});
        } else if (dynamic_cast<html_spaceitem *>(item)) {
            out.push_back({y + item->y, x + item->x, " "});
        }
    }
}

// The document laid out 40 characters wide, its boxes placed as the view
// places them, as its lines of text with their link targets:
// "see here{x.html}|next line".
std::string shownText(const std::string &document)
{
    FakeTargets fake;
    html_parser parser(document.c_str());
    LinkTarget link;
    parser.Callback(&link, static_cast<void (callable::*)(callable *, char *)>(&LinkTarget::clicked));
    int width = 0, height = 0;
    parser.Move(0, 0, 40 * kCharWidth, width, height);
    std::vector<PlacedText> placed;
    collectText(parser.master, parser.master->x, parser.master->y, link, placed);
    std::stable_sort(placed.begin(), placed.end(),
                     [](const PlacedText &a, const PlacedText &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    // Space items at either end of a line show nothing.
    std::string shown;
    for (size_t from = 0, to; from < placed.size(); from = to) {
        for (to = from; to < placed.size() && placed[to].y == placed[from].y;)
            to++;
        size_t first = from, last = to;
        while (first < last && placed[first].text == " ")
            first++;
        while (last > first && placed[last - 1].text == " ")
            last--;
        if (first == last)
            continue;
        if (!shown.empty())
            shown += "|";
        for (size_t i = first; i < last; i++)
            shown += placed[i].text;
    }
    return shown;
}

}  // namespace

// What a reader of the page sees and where its links lead: an '&' is text
// unless it starts a known entity or a numeric reference within its word;
// attribute values are found by their whole names, in any quotes, with
// entities; a link that is also an anchor is a link and closes with its
// tag; a closing p ends the line; tabs in pre reach the next of the stops
// every 8 columns.
TEST(HtmlParser, DocumentsShowTheirTextAndLinkTargets)
{
    struct Case {
        const char *document;
        const char *shown;
    } cases[] = {
        {"AT&T rocks; yes", "AT&T rocks; yes"},
        {"x&unknown;yz tail", "x&unknown;yz tail"},
        {"caf&#233; &#xE9;t&#XE9;", "caf\xe9 \xe9t\xe9"},
        {"Q&A section", "Q&A section"},
        {"&#65;&#66;&#67;", "ABC"},
        {"&#150;&#8364;&#0; &#9;", "&#150;&#8364;&#0; &#9;"},
        {"&lt;b&gt; &amp &unknown;", "<b> &amp &unknown;"},
        {"<a href='single quoted.html'>s</a>", "s{single quoted.html}"},
        {"<a hreflang=en href=\"real1.html\">r</a>", "r{real1.html}"},
        {"<a title=\"see href=wrong.html\" href=\"real2.html\">w</a>", "w{real2.html}"},
        {"<a href=\"a?x=1&amp;b=2&c=3\">q</a>", "q{a?x=1&b=2&c=3}"},
        {"<a title=\"a > b\" href=\"gt.html\">g</a> after", "g{gt.html} after"},
        {"<a href=\"x.html\" name=\"n\">link</a> after", "link{x.html} after"},
        {"<A NAME=n HREF=y.html>one two</A> three", "one{y.html} two{y.html} three"},
        {"<a href=x>a <a name=n>b</a> c</a> d", "a{x} b c{x} d"},
        {"<p>Paragraph one.</p>Loose text", "Paragraph one.|Loose text"},
        {"<pre>a\tb\n12345678\tc\n\td</pre>", "a       b|12345678        c|        d"},
        {"<pre>ab<b>c</b>\td &lt;\te</pre>", "abc     d <     e"},
        {"one<br/>two<hr/>three<p/>four", "one|two|three|four"},
        // A comment runs to its "-->", a '>' inside it included; an
        // unclosed one hides the rest, as an unclosed tag does.
        {"<!-- a > b -->after", "after"},
        {"one<!-- x <b>y</b> z --> two<!-->three<!--->four", "one twothreefour"},
        {"shown<!-- unclosed > so -- > the rest", "shown"},
        // A tag that ends the element a link stands in ends the link too, as
        // a closing a would: the text after it is no link.  Elements that
        // end inside a link leave it open.
        {"<ul><li><a href=x>t</ul>more", "t{x}|more"},
        {"<ul><li><a href=x>one<li>two</ul>", "one{x}|two"},
        {"<ol><li><a href=x>one</li>two</ol>", "one{x}|two"},
        {"<dl><dt>term<dd><a href=x>said</dl>after", "term|said{x}|after"},
        {"<h2><a href=x>Title</h2>after", "Title{x}|after"},
        {"<b><a href=x>bold</b> plain</a> too", "bold{x} plain too"},
        {"<font size=2><a href=x>f</font> g", "f{x} g"},
        {"<center><a href=x>c</center>d", "c{x}|d"},
        {"<blockquote><a href=x>q</blockquote>r", "q{x}|r"},
        {"<pre><a href=x>p</pre>q", "p{x}|q"},
        {"<ul><li><a name=n>in <a href=x>both</ul>out", "in both{x}|out"},
        {"<a href=x>a <b>b</b> <font size=2>c</font> d</a> e", "a{x} b{x} c{x} d{x} e"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownText(std::string("<body>") + c.document), c.shown) << c.document;
}

TEST(HtmlParser, DocumentsBecomeTheirItems)
{
    struct Case {
        const char *document;
        const char *items;
    } cases[] = {
        {"no body, only text", "nl"},
        {"<body>a  \n\tb", "'a' sp 'b' nl"},
        {"<body><pre>a  \n\tb</pre>", "next style:1 'a  ' nl '        b' style:0 next nl"},
        {"<body>a\r\nb", "'a' sp 'b' nl"},
        {"<body>x</body>dropped<body>y", "'x' 'y' nl"},
        {"<!-- <body> -->hidden<body>a<!-- <br> > -->b", "'a' 'b' nl"},
        {"<body bgcolor=\"#ffffff\">x", "back:#ffffff 'x' nl"},
        {"<body>a<br>b</br>c", "'a' nl 'b' nl 'c' nl"},
        {"<body><hr></hr>", "par par nl"},
        {"<body><p>a<p>b", "par 'a' par 'b' nl"},
        {"<body><p align=center x=y>a</p>", "par next adj:1 'a' next adj:0 nl"},
        // A closing p ends its line; before a break that ends it anyway it
        // adds nothing, so a paragraph written with closing tags is spaced
        // as one written without.
        {"<body><p>a</p>b</p>", "par 'a' next 'b' nl"},
        {"<body><p>a</p><p>b</p>", "par 'a' par 'b' nl"},
        {"<body><P ALIGN=Right>a", "par next adj:2 'a' nl"},
        {"<body><div align=left>a</div></div>", "next adj:0 'a' next adj:0 nl"},
        {"<body><center>c</center>", "next adj:1 'c' next adj:0 nl"},
        {"<body><blockquote>q</blockquote>", "next off:80 'q' off:-80 next nl"},
        {"<body><b>x</b><i>y</i><tt>z</tt>", "style:2 'x' style:0 style:4 'y' style:0 style:1 'z' style:0 nl"},
        {"<body><B class=x>x</b><bx>y", "style:2 'x' style:0 'y' nl"},
        // Misnested: the style stack pops once while the tag stack pops
        // through "b", so bold stays on.
        {"<body><b><i>x</b>y", "style:2 style:6 'x' style:2 'y' nl"},
        {"<body><font size=3>a</font><font size=9>b</font><font size=x>c</font>",
         "size:4 'a' size:0 size:0 'b' size:0 size:0 'c' size:0 nl"},
        {"<body><font size=6><font color=red>a</font>b", "size:1 'a' size:1 'b' nl"},
        {"<body><font size=2><font size=+1>a</font><font size=-1>b", "size:5 size:4 'a' size:5 size:6 'b' nl"},
        {"<body><font size=6><font size=+1>a</font><font size=1><font size=-1>b", "size:1 size:1 'a' size:1 size:6 size:6 'b' nl"},
        {"<body><font size=+1>a</font><font size=-1>b", "size:3 'a' size:0 size:5 'b' nl"},
        {"<body><h1>a</h1>", "par style:2 size:1 'a' size:0 style:0 nl nl"},
        {"<body><h6>a</h6>", "par style:2 size:6 'a' size:0 style:0 nl nl"},
        {"<body><head>x</head>", "par style:2 size:4 'x' size:0 style:0 nl nl"},
        {"<body><ul><li>a<ul><li>b<ul><li>c",
         "par next off:20 bullet:0 'a' par next off:20 bullet:1 'b' par next off:20 bullet:2 'c' nl"},
        {"<body><ul><li>a<li>b</ul>x", "par next off:20 bullet:0 'a' off:-20 next off:20 bullet:0 'b' off:-20 next 'x' nl"},
        {"<body><ol><li>a<ol><li>b<li>c</ol><li>d</ol>",
         "par next off:20 count:1 'a' par next off:20 count:1 'b' off:-20 next off:20 count:2 'c' off:-20 next "
         "off:-20 next off:20 count:2 'd' off:-20 next nl"},
        {"<body><li>a</li>", "'a' nl"},
        {"<body><dl><dt>t<dd>d</dl>", "par next 't' next off:20 'd' off:-20 next nl"},
        {"<body><dd>x</dt>", "'x' nl"},
        {"<body><a href=\"a b\">x</a>y",
         "box(a b){open color:#0000cc cb back:#ff0000 'x' color:-} end 'y' nl"},
        {"<body><a name=top>x</a>", "box(top){open 'x'} end nl"},
        // A link that is also an anchor: the anchor stands empty before it.
        {"<body><a href=x name=n>y</a>z",
         "box(n){open} end box(x){open color:#0000cc cb back:#ff0000 'y' color:-} end 'z' nl"},
        {"<body><a href>x</a>", "'x' nl"},
        // A '/' that ends a tag does not hide its name.  An anchor written
        // so closes at once, its name before the '/'; a link keeps a '/'
        // that ends its bare address.
        {"<body>a<br/>b<br />c<BR/>d</br/>e", "'a' nl 'b' nl 'c' nl 'd' nl 'e' nl"},
        {"<body>a<hr/>b<p/>c", "'a' par 'b' par 'c' nl"},
        {"<body>a<a name=x/>b <a name='y' />c", "'a' box(x){open} end 'b' sp box(y){open} end 'c' nl"},
        {"<body><a href=http://host/>h</a>", "box(http://host/){open color:#0000cc cb back:#ff0000 'h' color:-} end nl"},
        // A tag that pulls a link or an anchor off the open elements closes
        // its box before it adds anything of its own.
        {"<body><ul><li><a href=x>t</ul>more",
         "par next off:20 bullet:0 box(x){open color:#0000cc cb back:#ff0000 't' color:-} end off:-20 next 'more' nl"},
        {"<body><dl><dd><a name=n>d</dl>e", "par next off:20 box(n){open 'd'} end off:-20 next 'e' nl"},
        // A '>' in a quoted value belongs to the value; a quote left open
        // makes the rest of the document its tag, as a '<' left open does.
        {"<body><a href=\"b>c\">d</a>", "box(b>c){open color:#0000cc cb back:#ff0000 'd' color:-} end nl"},
        {"<body>a<a title=\"b>c", "'a' nl"},
        {"<body>a<b x", "'a' style:2 nl"},
        {"<", "nl"},
        {"<body><", "nl"},
        {"<body><unknown tag>x<>y", "'x' 'y' nl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(itemsOf(c.document), c.items) << c.document;
}

TEST(HtmlParser, EntitiesTranslateInTheirRun)
{
    struct Case {
        const char *document;
        const char *text;
    } cases[] = {
        {"<body>&lt;&amp;&gt;&Aacute;", "<&>\xc1"},
        {"<body>&AElig;&unknown;&;x", "&AElig;&unknown;&;x"},
        {"<body>&nbsp;&bsp;&yuml;", "\xa0 \xff"},
        {"<body>&#65;&#99999999999999;", "A&#99999999999999;"},
        {"<body>&#x7e;&#X7E;&#0065;&#xe9;", "~~A\xe9"},
        {"<body>&#0;&#9;&#127;&#159;&#256;&#;&#x;&#65", "&#0;&#9;&#127;&#159;&#256;&#;&#x;&#65"},
        {"<body>a&b", "a&b"},
        {"<body>&lt&gt;", "&lt>"},
        {"<body>&averyveryverylongentityname;z", "&averyveryverylongentityname;z"},
    };
    for (const Case &c : cases) {
        FakeTargets fake;
        html_parser parser(c.document);
        auto *t = dynamic_cast<html_textitem *>(parser.master->first);
        ASSERT_NE(t, nullptr) << c.document;
        EXPECT_EQ(t->text, c.text) << c.document;
    }
    // A ';' beyond the run ends no entity of it.
    EXPECT_EQ(itemsOf("<body>AT&T rocks <b>x</b>; y"), "'AT&T' sp 'rocks' sp style:2 'x' style:0 ';' sp 'y' nl");
}

TEST(HtmlParser, EntityBufferGrowsToTheRunLength)
{
    FakeTargets fake;
    html_parser parser("");
    EXPECT_STREQ(parser.entity("ab&lt;cd", 0), "ab<cd");
    EXPECT_EQ(parser.entityCapacity, 8);
    EXPECT_EQ(parser.entityBuffer.size(), 9u);
    EXPECT_STREQ(parser.entity("&amp;&amp", 7), "&&a");
    EXPECT_EQ(parser.entityCapacity, 8);
    EXPECT_STREQ(parser.entity("xyz", 2), "xy");
}

TEST(HtmlParser, AttributesAreLookedUpLeniently)
{
    struct Case {
        const char *tag;
        const char *name;
        int flag;
        const char *value;     // null: absent
    } cases[] = {
        {"a href=x name=y", "name", 1, "y"},
        {"a hreflang=en href=x", "href", 1, "x"},
        {"a title=\"see href=wrong\" href=right", "href", 1, "right"},
        {"a href='single quoted' name=y", "href", 1, "single quoted"},
        {"a href=\"a>b\" name=y", "href", 1, "a>b"},
        {"a\thref=\"x&amp;y&unknown;\"", "href", 1, "x&y&unknown;"},
        {"a href=\"it's\" name='say \"hi\"'", "name", 1, "say \"hi\""},
        {"a HREF=\"a b\" name=y", "href", 1, "a b"},
        {"a href=\"unterminated", "href", 1, "unterminated"},
        {"a href = spaced", "href", 1, "spaced"},
        {"a href", "href", 1, nullptr},
        {"a href", "href", 0, "ON"},
        {"a name=y", "href", 1, nullptr},
        {"href=x", "href", 1, nullptr},     // the tag's name is no attribute
        {"p align=center x=y", "align", 1, "center"},
        {"font size=", "size", 1, ""},
    };
    FakeTargets fake;
    html_parser parser("");
    for (const Case &c : cases) {
        const char *value = parser.parameter(c.tag, c.name, c.flag);
        if (c.value)
            EXPECT_STREQ(value, c.value) << c.tag;
        else
            EXPECT_EQ(value, nullptr) << c.tag;
    }
}

TEST(CharTable, EveryRowIsFoundAndOthersReadAsSpace)
{
    const auto &rows = CharTable::translate;
    for (size_t i = 1; i < 101; i++)
        EXPECT_LT(strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    for (const auto &row : rows) {
        EXPECT_EQ(CharTable::Translate(row.name), row.code) << row.name;
        EXPECT_EQ(CharTable::Translate(("&" + std::string(row.name) + ";").c_str()), row.code) << row.name;
    }
    struct Case {
        const char *name;
        int code;
    } cases[] = {
        {nullptr, 0}, {"", 32}, {"&", 32}, {"AElig", 32}, {"Aelig", 198}, {"bsp", 32}, {"LT", 32},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 32}, {"szlig;;", 32},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharTable::Translate(c.name), c.code) << (c.name ? c.name : "null");
}

TEST(HtmlStacks, WordsAndValues)
{
    html_stack s;
    EXPECT_EQ(s.Pull(), nullptr);
    EXPECT_EQ(s.Read(), nullptr);
    for (const char *w : {"ul", "uli", "ol", "oli", "ul", "uli"})
        s.Push(w);
    EXPECT_STREQ(s.Read(), "uli");
    EXPECT_TRUE(s.Exists("uli", "ul"));
    EXPECT_FALSE(s.Exists("oli", "ul"));
    EXPECT_TRUE(s.Exists("oli", nullptr));
    EXPECT_EQ(s.Count("uli", nullptr), 2);
    EXPECT_EQ(s.Count("uli", "ol"), 1);
    s.PullBefore("ol");
    EXPECT_STREQ(s.Read(), "ol");
    s.PullUntil("uli");
    EXPECT_STREQ(s.Read(), "ul");
    EXPECT_STREQ(s.Pull(), "ul");
    s.PullUntil("missing");
    EXPECT_EQ(s.Depth(), 0);

    html_valuestack v;
    EXPECT_EQ(v.Pull(), 0u);
    EXPECT_EQ(v.Read(), 0u);
    v.Push(3);
    v.Push(7);
    EXPECT_EQ(v.Read(), 7u);
    EXPECT_EQ(v.Pull(), 7u);
    EXPECT_EQ(v.Pull(), 3u);
    EXPECT_EQ(v.Pull(), 0u);
}

TEST(HtmlParser, HostileDocumentsGiveDefinedResults)
{
    FakeTargets fake;
    const std::string noTags(1 << 20, 'x');
    EXPECT_EQ(describe(html_parser(noTags.c_str()).master), "nl");

    const std::string oneWord = "<body>" + noTags;
    {
        html_parser parser(oneWord.c_str());
        auto *t = dynamic_cast<html_textitem *>(parser.master->first);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text.size(), noTags.size());
    }

    // Nesting is bounded: sub-boxes recurse in every pass, and open
    // elements are walked by every list or heading tag.
    std::string links = "<body>", bolds = "<body>", lists = "<body>";
    for (int i = 0; i < 10000; i++) {
        links += "<a href=x name=y>w";
        bolds += "<b>";
        lists += "<ul><li>";
    }
    {
        html_parser parser(links.c_str());
        EXPECT_EQ(boxDepth(parser.master), html_parser::kMaxNestedBoxes);
    }
    {
        html_parser parser(bolds.c_str());
        EXPECT_LE(parser.tags->Depth(), html_parser::kMaxOpenElements);
    }
    {
        html_parser parser(lists.c_str());
        EXPECT_LE(parser.tags->Depth(), html_parser::kMaxOpenElements);
        int bullets = 0;
        for (html_item *item = parser.master->first; item; item = item->next)
            if (dynamic_cast<html_bulletitem *>(item))
                bullets++;
        EXPECT_EQ(bullets, html_parser::kMaxOpenElements / 2);
    }

    const std::string ampersands = "<body>" + std::string(1 << 20, '&');
    {
        html_parser parser(ampersands.c_str());
        auto *t = dynamic_cast<html_textitem *>(parser.master->first);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, ampersands.substr(6));
    }
    // A megabyte of comment, unclosed, full of what would end a tag or
    // start one: read once, and nothing of it shows.
    const std::string comment = "<body><!--" + [] {
        std::string s;
        for (int i = 0; i < (1 << 20) / 8; i++)
            s += "a > <b>-";
        return s;
    }();
    EXPECT_EQ(describe(html_parser(comment.c_str()).master), "nl");
    const std::string tags = "<body>" + [] {
        std::string s;
        for (int i = 0; i < 100000; i++)
            s += "</a></li></ol></font></pre></dd>";
        return s;
    }();
    EXPECT_EQ(describe(html_parser(tags.c_str()).master).substr(0, 4), "next");
}
