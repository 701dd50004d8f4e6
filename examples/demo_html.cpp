/* The demo's HTML page: an HTML view showing a document that uses every
 * tag and entity the view understands.  A click on a link is reported in
 * the line below the view; the link "the second page" replaces the
 * document from inside its own callback, and "back" brings the first
 * one again. */
#include "demo.h"

#include <ketrel/ketrel.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kFirst[] =
    "<html><head>dropped: nothing before the body is shown</head>"
    "<body bgcolor=\"#f4f4ec\">"
    "<h1>The HTML view</h1>"
    "<p>A <b>bold</b>, an <i>italic</i> and a <tt>fixed-width</tt> word, "
    "<b><tt>bold and fixed</tt></b> together. Text wraps at the width of the view; "
    "resize the window to see the lines break again.</p>"
    "<h2>Headings</h2><h3>Level three</h3><h4>Level four</h4><h5>Level five</h5><h6>Level six</h6>"
    "<p align=center>A centred paragraph.</p>"
    "<div align=right>A line aligned to the right.</div>"
    "<center>Centred by <tt>center</tt></center>"
    "<p><font size=1>size 1</font> <font size=3>size 3</font> <font size=+1>one larger</font> "
    "<font size=-1>one smaller</font> <font size=6>size 6</font><br>"
    "A forced line break above, a rule below.</p><hr>"
    "<ul><li>A bullet list<ul><li>nested once<ul><li>nested twice<ul><li>and three times</ul></ul></ul>"
    "<li>back at the top</ul>"
    "<ol><li>First<li>Second<ol><li>inner one<li>inner two</ol><li>Third</ol>"
    "<dl><dt>Term<dd>Its definition, indented.<dt>Another term<dd>Another definition.</dl>"
    "<blockquote>A block quote, indented from both sides of the text around it.</blockquote>"
    "<pre>Preformatted text\n    keeps   its spaces\n\tand its line breaks.</pre>"
    "<h3>Entities</h3>"
    "<p>&lt; &gt; &amp; &quot; &nbsp; &bsp; &copy; &reg; &deg; &plusmn; &micro; &para; &middot; &sect; "
    "&cent; &pound; &yen; &curren; &brvbar; &uml; &ordf; &laquo; &raquo; &not; &shy; &macr; &acute; "
    "&cedil; &sup1; &sup2; &sup3; &ordm; &frac14; &frac12; &frac34; &iexcl; &iquest; &times; &divide;</p>"
    "<p>&Agrave; &Aacute; &Acirc; &Atilde; &Auml; &Aring; &Aelig; &Ccedil; &Egrave; &Eacute; &Ecirc; "
    "&Euml; &Igrave; &Iacute; &Icirc; &Iuml; &ETH; &Ntilde; &Ograve; &Oacute; &Ocirc; &Otilde; &Ouml; "
    "&Oslash; &Ugrave; &Uacute; &Ucirc; &Uuml; &Yacute; &THORN; &szlig;</p>"
    "<p>&agrave; &aacute; &acirc; &atilde; &auml; &aring; &aelig; &ccedil; &egrave; &eacute; &ecirc; "
    "&euml; &igrave; &iacute; &icirc; &iuml; &eth; &ntilde; &ograve; &oacute; &ocirc; &otilde; &ouml; "
    "&oslash; &ugrave; &uacute; &ucirc; &uuml; &yacute; &thorn; &yuml;</p>"
    "<h3><a name=links>Links</a></h3>"
    "<p>Click <a href=\"http://example.org/a%20b?x=%s\">a link</a> to see its target below, "
    "or go to <a href=\"second\">the second page</a>.</p>"
    "</body>";

const char kSecond[] =
    "<body><h2>The second page</h2>"
    "<p>This document replaced the first one from inside the link's callback.</p>"
    "<p><a href=\"back\">back</a> to the first page.</p></body>";

// The view shows a few lines of the document at least.
class roomyview : public html_gadget {
public:
    void GSetLimits() override
    {
        html_gadget::GSetLimits();
        minwidth = std::max(minwidth, 420);
        minheight = std::max(minheight, 260);
    }
};

struct Page : demo_page {
    Page()
    {
        page.Name("htmlpage");
        page.Vert();
        view.Name("view");
        view.Text(kFirst);
        view.LinkCallback(this, static_cast<void (callable::*)(callable *, char *)>(&Page::clicked));
        status.Name("status");
        status.Text("Click a link.");
        status.NoUnderline();
        status.Left();
        page.Add(view);
        page.Add(status);
    }

    // The target is the document's: it is shown as data, never as a format.
    void clicked(callable *, char *target)
    {
        std::string line = "Link clicked: ";
        line += target;
        status.Text(line.c_str());
        status.GExpose(nullptr);
        if (!strcmp(target, "second"))
            view.Text(kSecond);
        else if (!strcmp(target, "back"))
            view.Text(kFirst);
    }

    roomyview view;
    text status;
};

}  // namespace

std::unique_ptr<demo_page> htmlPage() { return std::make_unique<Page>(); }
