/* html_parser: one left-to-right scan of a copy of the document.  Text runs
 * become words (entities translated), white space one space item (or line
 * breaks inside pre), and each tag goes to newtag, which keeps the open
 * elements on the tag stack and appends the items the tag stands for;
 * comments are skipped whole.  Nothing is produced outside the body.  Tags
 * and entities are matched leniently: any text gives a defined result. */
#include "html/html_parser_p.h"

#include "core/entities_internal.h"
#include "html/html_box_p.h"
#include "html/html_item_p.h"
#include "html/html_stack_p.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char kLinkColor[] = "#0000cc";
const char kLinkBackground[] = "#ff0000";

// Preformatted text has a tab stop every this many columns, as a terminal
// shows it.
constexpr int kTabStop = 8;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// One attribute of a tag as written: a name, and after '=' a value that is
// double-quoted, single-quoted or bare.  A quoted value holds anything up
// to its closing quote, blanks, '=' and '>' among them.
struct Attribute {
    std::string_view name, value;
    bool hasValue = false;
};

// Reads the attribute at or after `p`, up to `end` or a '>' outside a
// quoted value, and answers where it stops; an empty name: none is left.
const char *readAttribute(const char *p, const char *end, Attribute &a)
{
    a = Attribute();
    while (p < end && isBlank(*p))
        p++;
    if (p >= end || *p == '>')
        return p;
    const char *const name = p++;
    while (p < end && !isBlank(*p) && *p != '=' && *p != '>')
        p++;
    a.name = std::string_view(name, static_cast<size_t>(p - name));
    const char *q = p;
    while (q < end && isBlank(*q))
        q++;
    if (q >= end || *q != '=')
        return p;
    q++;
    while (q < end && isBlank(*q))
        q++;
    a.hasValue = true;
    if (q < end && (*q == '"' || *q == '\'')) {
        const char quote = *q++;
        const char *close = static_cast<const char *>(memchr(q, quote, static_cast<size_t>(end - q)));
        a.value = std::string_view(q, static_cast<size_t>((close ? close : end) - q));
        return close ? close + 1 : end;
    }
    const char *const value = q;
    while (q < end && !isBlank(*q) && *q != '>')
        q++;
    a.value = std::string_view(value, static_cast<size_t>(q - value));
    return q;
}

// Past the tag's own name, where its attributes start.
const char *afterTagName(const char *p, const char *end)
{
    while (p < end && !isBlank(*p) && *p != '>')
        p++;
    return p;
}

// The '>' that ends the tag whose text starts at `p`, or `end`: a '>' in a
// quoted value belongs to the value.
const char *endOfTag(const char *p, const char *end)
{
    p = afterTagName(p, end);
    for (Attribute a;;) {
        p = readAttribute(p, end, a);
        if (a.name.empty())
            return p;
    }
}

// Past the comment that starts at `p` ("<!--"): it runs to its "-->",
// whatever it holds, '>' included, or, unclosed, to the end, as an unclosed
// tag does.  The closing dashes may be the opening ones: "<!-->" is empty.
const char *afterComment(const char *p, const char *end)
{
    const std::string_view rest(p, static_cast<size_t>(end - p));
    const size_t close = rest.find("-->", 2);
    return close == std::string_view::npos ? end : p + close + 3;
}

bool startsComment(const char *p, const char *end) { return end - p >= 4 && memcmp(p, "<!--", 4) == 0; }

}  // namespace

// A tag's name in lower case: its text up to the end, a blank or a '>'.
// A '/' that ends the tag is no part of it: <br/> is a br.  A name longer
// than the longest word the parser knows matches none.
class html_parser::TagName {
public:
    explicit TagName(const char *tag)
    {
        size_t n = 0;
        for (; tag[n] && !isBlank(tag[n]) && tag[n] != '>'; n++) {
            if (tag[n] == '/' && (!tag[n + 1] || tag[n + 1] == '>'))
                break;
            if (n == kLongest) {
                n = 0;
                break;
            }
            const char c = tag[n];
            name[n] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        name[n] = 0;
    }
    // Whether the name is the word (lower case); the first letter decides
    // most comparisons.
    bool operator==(const char *word) const { return name[0] == word[0] && strcmp(name, word) == 0; }

private:
    static constexpr size_t kLongest = sizeof "blockquote" - 1;
    char name[kLongest + 1];
};

html_parser::html_parser(const char *text, bool measure)
    : master(new html_box(0, FONT_NORMAL, ADJUST_LEFT)),
      tags(new html_stack),
      styles(new html_valuestack),
      sizes(new html_valuestack),
      counters(new html_valuestack)
{
    styles->Push(0);
    sizes->Push(0);
    std::string copy = text ? text : "";
    std::replace(copy.begin(), copy.end(), '\r', '\n');
    parse(copy);
    add(new (items) html_newlineitem);
    if (measure)
        this->measure();
}

void html_parser::measure()
{
    if (measured)
        return;
    measured = true;
    master->CalcSize();
}

html_parser::~html_parser()
{
    delete styles;
    delete sizes;
    delete counters;
    delete master;
    delete tags;
}

/* ---- reading the text ---- */

void html_parser::add(html_item *item)
{
    if (item->kind & (HK_NEWLINE | HK_NEXTLINE)) {
        lineEndPending = false;
        column = 0;
    } else {
        endPendingLine();
    }
    master->AddItem(item);
}

// Called also before an item whose constructor places something in the
// box itself (a sub-box), so that the break comes first.
void html_parser::endPendingLine()
{
    if (lineEndPending)
        add(new (items) html_nextlineitem);
}

void html_parser::textRun(const char *from, const char *to)
{
    if (from >= to || !inBody())
        return;
    endPendingLine();
    const char *text = entity(from, static_cast<int>(to - from));
    if (flags & PREFORMATTED) {
        expandTabs(text);
        text = expanded.c_str();
    }
    add(new (items) html_textitem(text, items));
}

// A tab becomes the spaces up to the next tab stop of its line: the fixed
// face has no glyph for it, and its width depends on the column.
void html_parser::expandTabs(const char *text)
{
    expanded.clear();
    for (const char *c = text; *c; c++) {
        if (*c == '\t') {
            const int spaces = kTabStop - column % kTabStop;
            expanded.append(static_cast<size_t>(spaces), ' ');
            column += spaces;
        } else {
            expanded += *c;
            column++;
        }
    }
}

void html_parser::parse(std::string &document)
{
    char *p = document.data();
    char *const end = p + document.size();
    const char *run = p;
    while (p < end) {
        const char c = *p;
        if (c == '<' && startsComment(p, end)) {
            textRun(run, p);
            p += afterComment(p, end) - p;
            run = p;
        } else if (c == '<') {
            textRun(run, p);
            char *tagEnd = p + (endOfTag(p + 1, end) - p);
            char *close = tagEnd < end ? tagEnd : nullptr;
            std::replace(p + 1, tagEnd, '\n', ' ');
            // The scan never reads behind itself: the tag ends in place.
            *tagEnd = 0;
            handleTag(p + 1);
            p = close ? close + 1 : end;
            run = p;
        } else if (!(flags & PREFORMATTED) && isBlank(c)) {
            textRun(run, p);
            while (p < end && isBlank(*p))
                p++;
            if (inBody())
                add(new (items) html_spaceitem);
            run = p;
        } else if ((flags & PREFORMATTED) && c == '\n') {
            textRun(run, p);
            if (inBody())
                add(new (items) html_newlineitem);
            run = ++p;
        } else {
            p++;
        }
    }
    textRun(run, end);
}

/* ---- entities ---- */

char *html_parser::entity(const char *text, int length)
{
    if (!text)
        text = "";
    if (length <= 0)
        length = static_cast<int>(strlen(text));
    if (length >= entityCapacity) {
        entityBuffer.resize(static_cast<size_t>(length) + 1);
        entityCapacity = length;
    }
    const size_t n =
        kt_internal::decodeEntities(text, static_cast<size_t>(length), CharTable::Find, entityBuffer.data());
    entityBuffer[n] = 0;
    return entityBuffer.data();
}

/* ---- attributes ---- */

char *html_parser::parameter(const char *tag, const char *name, int flag)
{
    attribute.clear();
    hasAttribute = false;
    if (!tag || !name)
        return nullptr;
    const size_t n = strlen(name);
    const char *const end = tag + strlen(tag);
    Attribute a;
    for (const char *p = afterTagName(tag, end);;) {
        p = readAttribute(p, end, a);
        if (a.name.empty())
            return nullptr;
        if (a.name.size() == n && strncasecmp(a.name.data(), name, n) == 0)
            break;
    }
    if (flag == 0) {
        attribute = "ON";
    } else {
        if (!a.hasValue)
            return nullptr;
        attribute.resize(a.value.size());
        attribute.resize(
            kt_internal::decodeEntities(a.value.data(), a.value.size(), CharTable::Find, attribute.data()));
    }
    hasAttribute = true;
    return attribute.data();
}

int html_parser::alignOf(const char *tag)
{
    const char *value = parameter(tag, "align", 1);
    if (!value)
        return -1;
    if (!strcasecmp(value, "CENTER"))
        return ADJUST_CENTER;
    if (!strcasecmp(value, "RIGHT"))
        return ADJUST_RIGHT;
    if (!strcasecmp(value, "LEFT"))
        return ADJUST_LEFT;
    return -1;
}

/* ---- tags ---- */

void html_parser::newtag(const char *text, int length)
{
    if (!text)
        return;
    const std::string copy = length > 0 ? std::string(text, strnlen(text, static_cast<size_t>(length))) : text;
    handleTag(copy.c_str());
}

void html_parser::handleTag(const char *tag)
{
    const bool closing = *tag == '/';
    if (closing)
        tag++;
    const TagName name(tag);
    if (name == "body") {
        if (closing) {
            flags &= static_cast<unsigned char>(~IN_BODY);
            return;
        }
        flags |= IN_BODY;
        if (const char *colour = parameter(tag, "bgcolor", 1))
            add(new (items) html_backcoloritem(colour, items));
        return;
    }
    if (!inBody())
        return;
    if (closing)
        closingTag(tag, name);
    else
        openingTag(tag, name);
}

void html_parser::tag_dl_restore()
{
    if (tags->Exists("dd", "dl")) {
        pullTags("dd", true);
        add(new (items) html_offsetitem(-definitionIndent));
    }
}

// Every tag that ends elements pulls them here: a link or an anchor among
// them is closed first, innermost first, as its own closing tag closes it,
// so that neither what the tag adds nor the text after it lands inside.
void html_parser::pullTags(const char *word, bool through)
{
    while (const char *top = tags->Read()) {
        const bool found = strcmp(top, word) == 0;
        if (found && !through)
            return;
        const char *pulled = tags->Pull();
        if (!strcmp(pulled, "ahref"))
            closeBox(true);
        else if (!strcmp(pulled, "aname"))
            closeBox(false);
        if (found)
            return;
    }
}

void html_parser::closeBox(bool link)
{
    if (link)
        add(new (items) html_coloritem(nullptr, items));
    if (master->open)
        openBoxes--;
    add(new (items) html_boxenditem(master));
}

void html_parser::styleOpen(const char *word, unsigned bit)
{
    tags->Push(word);
    const unsigned style = styles->Read() | bit;
    add(new (items) html_fontstyleitem(style));
    styles->Push(style);
}

void html_parser::styleClose(const char *word)
{
    if (!tags->Exists(word, nullptr))
        return;
    styles->Pull();
    pullTags(word, true);
    add(new (items) html_fontstyleitem(styles->Read()));
}

// The normal size (0) is drawn like size 4, so a relative step starts
// there: one step larger is 3, one smaller 5.
void html_parser::fontOpen(const char *value)
{
    tags->Push("font");
    const int top = static_cast<int>(sizes->Read());
    if (!value) {
        sizes->Push(static_cast<unsigned>(top));
        return;
    }
    int size;
    if (value[0] == '+') {
        size = top == 0 ? 3 : std::max(top - 1, 1);
    } else if (value[0] == '-') {
        size = top == 0 ? 5 : std::min(top + 1, 6);
    } else {
        const long n = strtol(value, nullptr, 10);
        size = n >= 1 && n <= 6 ? 7 - static_cast<int>(n) : 0;
    }
    add(new (items) html_fontsizeitem(static_cast<FONTSIZE>(size)));
    sizes->Push(static_cast<unsigned>(size));
}

void html_parser::fontClose()
{
    if (!tags->Exists("font", nullptr))
        return;
    pullTags("font", true);
    sizes->Pull();
    add(new (items) html_fontsizeitem(static_cast<FONTSIZE>(sizes->Read())));
}

void html_parser::divOpen(int align)
{
    if (tags->Exists("div", nullptr))
        pullTags("div", true);
    tags->Push("div");
    add(new (items) html_nextlineitem);
    if (align >= 0)
        add(new (items) html_adjustitem(static_cast<ADJUST>(align)));
}

void html_parser::divClose()
{
    if (!tags->Exists("div", nullptr))
        return;
    pullTags("div", true);
    add(new (items) html_nextlineitem);
    add(new (items) html_adjustitem(ADJUST_LEFT));
}

// A link that is also an anchor gets its anchor before it, empty, as if
// the two had been written apart: one closing tag then closes all that
// the tag opened, and a click on the text reaches the link.  An anchor
// written as an element that closes at once, <a name=x/>, is empty too,
// and its name ends before the '/', which a bare value would take in; a
// link keeps it, as a bare address may end in '/'.
void html_parser::linkOpen(const char *tag)
{
    const bool link = parameter(tag, "href", 1) != nullptr;
    const std::string href = attribute;
    size_t length = strlen(tag);
    while (length > 0 && isBlank(tag[length - 1]))
        length--;
    const bool closed = !link && length > 0 && tag[length - 1] == '/';
    const std::string attributes = closed ? std::string(tag, length - 1) : std::string(tag);
    const bool anchor = parameter(attributes.c_str(), "name", 1) != nullptr;
    const std::string name = attribute;
    if ((link || anchor) && openBoxes < kMaxNestedBoxes)
        endPendingLine();
    if (anchor && openBoxes < kMaxNestedBoxes) {
        add(new (items) html_boxitem(master, items));
        master->SetData(name.c_str());
        if (link || closed) {
            add(new (items) html_boxenditem(master));
        } else {
            tags->Push("aname");
            openBoxes++;
        }
    }
    if (link && openBoxes < kMaxNestedBoxes) {
        tags->Push("ahref");
        add(new (items) html_boxitem(master, items));
        openBoxes++;
        add(new (items) html_coloritem(kLinkColor, items));
        add(new (items) html_callbackitem(this));
        add(new (items) html_backcoloritem(kLinkBackground, items));
        master->SetData(href.c_str());
    }
}

void html_parser::linkClose()
{
    // The innermost of the open links and anchors closes, as its box is
    // the one the box-end item closes.
    if (!tags->Exists("aname", "ahref") && tags->Exists("ahref", nullptr))
        pullTags("ahref", true);
    else if (tags->Exists("aname", nullptr))
        pullTags("aname", true);
}

void html_parser::listItem(bool closing)
{
    const bool bullets = tags->Exists("ul", "ol");
    if (!bullets && !tags->Exists("ol", "ul"))
        return;     // outside any list
    const char *list = bullets ? "ul" : "ol";
    const char *item = bullets ? "uli" : "oli";
    if (closing) {
        if (!tags->Exists(item, nullptr))
            return;
        if (tags->Exists(item, list)) {
            pullTags(list, false);
            add(new (items) html_offsetitem(-listIndent));
        }
        add(new (items) html_nextlineitem);
        return;
    }
    if (tags->Exists(item, list)) {
        pullTags(list, false);
        add(new (items) html_offsetitem(-listIndent));
    }
    tags->Push(item);
    unsigned n = 0;
    if (!bullets)
        n = counters->Pull();
    add(new (items) html_nextlineitem);
    add(new (items) html_offsetitem(listIndent));
    if (bullets) {
        add(new (items) html_bulletitem(tags->Count("uli", nullptr) - 1));
    } else {
        add(new (items) html_countitem(static_cast<int>(n)));
        counters->Push(n + 1);
    }
}

void html_parser::openingTag(const char *tag, const TagName &name)
{
    if (name == "br") {
        add(new (items) html_newlineitem);
        return;
    }
    if (name == "hr") {
        add(new (items) html_newparagraphitem);
        return;
    }
    // Beyond this many open elements further ones are dropped, so that no
    // walk over the stack grows with the document.
    if (tags->Depth() >= kMaxOpenElements)
        return;
    if (name == "p") {
        add(new (items) html_newparagraphitem);
        const int align = alignOf(tag);
        if (align >= 0)
            divOpen(align);
    } else if (name == "dl") {
        tags->Push("dl");
        add(new (items) html_newparagraphitem);
    } else if (name == "dt") {
        if (tags->Exists("dl", nullptr)) {
            tag_dl_restore();
            pullTags("dl", false);
            tags->Push("dt");
            add(new (items) html_nextlineitem);
        }
    } else if (name == "dd") {
        if (tags->Exists("dl", nullptr)) {
            tag_dl_restore();
            tags->Push("dd");
            add(new (items) html_nextlineitem);
            add(new (items) html_offsetitem(definitionIndent));
        }
    } else if (name == "ul") {
        tags->Push("ul");
        add(new (items) html_newparagraphitem);
    } else if (name == "ol") {
        tags->Push("ol");
        add(new (items) html_newparagraphitem);
        counters->Push(1);
    } else if (name == "li") {
        listItem(false);
    } else if (name == "center") {
        tags->Push("div");
        add(new (items) html_nextlineitem);
        add(new (items) html_adjustitem(ADJUST_CENTER));
    } else if (name == "div") {
        divOpen(alignOf(tag));
    } else if (name == "font") {
        const char *value = parameter(tag, "size", 1);
        const std::string size = value ? value : "";
        fontOpen(value ? size.c_str() : nullptr);
    } else if (name == "pre") {
        tags->Push("pre");
        add(new (items) html_nextlineitem);
        styleOpen("tt", HS_FIXED);
        flags |= PREFORMATTED;
    } else if (name == "tt") {
        styleOpen("tt", HS_FIXED);
    } else if (name == "b") {
        styleOpen("b", HS_BOLD);
    } else if (name == "i") {
        styleOpen("i", HS_ITALIC);
    } else if (name == "blockquote") {
        tags->Push("blockquote");
        add(new (items) html_nextlineitem);
        add(new (items) html_offsetitem(blockquoteIndent));
    } else if (name == "a") {
        linkOpen(tag);
    } else if (*tag == 'h' || *tag == 'H') {
        static const char *const kLevels[] = {"6", "5", "4", "3", "2", "1"};
        tags->Push("hx");
        add(new (items) html_newparagraphitem);
        styleOpen("b", HS_BOLD);
        const char level = tag[1];
        fontOpen(level >= '1' && level <= '6' ? kLevels[level - '1'] : "3");
    }
}

void html_parser::closingTag(const char *tag, const TagName &name)
{
    if (name == "br") {
        add(new (items) html_newlineitem);
    } else if (name == "hr") {
        add(new (items) html_newparagraphitem);
    } else if (name == "p") {
        lineEndPending = true;
        divClose();
    } else if (name == "dl") {
        if (tags->Exists("dl", nullptr)) {
            tag_dl_restore();
            pullTags("dl", true);
        }
        add(new (items) html_nextlineitem);
    } else if (name == "dt") {
        if (tags->Exists("dt", nullptr)) {
            tag_dl_restore();
            pullTags("dt", true);
            add(new (items) html_nextlineitem);
        }
    } else if (name == "dd") {
        if (tags->Exists("dd", nullptr)) {
            tag_dl_restore();
            add(new (items) html_nextlineitem);
        }
    } else if (name == "ul") {
        if (tags->Exists("ul", nullptr)) {
            const bool item = tags->Exists("uli", "ul");
            pullTags("ul", true);
            if (item)
                add(new (items) html_offsetitem(-listIndent));
        }
        add(new (items) html_nextlineitem);
    } else if (name == "ol") {
        if (tags->Exists("ol", nullptr)) {
            const bool item = tags->Exists("oli", "ol");
            pullTags("ol", true);
            if (item)
                add(new (items) html_offsetitem(-listIndent));
            counters->Pull();
        }
        add(new (items) html_nextlineitem);
    } else if (name == "li") {
        listItem(true);
    } else if (name == "center" || name == "div") {
        divClose();
    } else if (name == "font") {
        fontClose();
    } else if (name == "pre") {
        if (tags->Exists("pre", nullptr)) {
            styleClose("tt");
            pullTags("pre", true);
            add(new (items) html_nextlineitem);
            flags &= static_cast<unsigned char>(~PREFORMATTED);
        }
    } else if (name == "tt") {
        styleClose("tt");
    } else if (name == "b") {
        styleClose("b");
    } else if (name == "i") {
        styleClose("i");
    } else if (name == "blockquote") {
        if (tags->Exists("blockquote", nullptr)) {
            pullTags("blockquote", true);
            add(new (items) html_offsetitem(-blockquoteIndent));
            add(new (items) html_nextlineitem);
        }
    } else if (name == "a") {
        linkClose();
    } else if (*tag == 'h' || *tag == 'H') {
        if (tags->Exists("hx", nullptr)) {
            fontClose();
            styleClose("b");
            pullTags("hx", true);
            add(new (items) html_newlineitem);
        }
    }
}

/* ---- the passes ---- */

void html_parser::Create(html_drawspec *parent)
{
    measure();
    master->CreateBox(parent);
}

void html_parser::Free() { master->FreeBox(); }

void html_parser::Calc(int x, int y, int width, int &outwidth, int &outheight)
{
    measure();
    master->CalcBox(x, y, width, outwidth, outheight);
    if (outwidth != width)
        master->CalcBox(x, y, outwidth, outwidth, outheight);
}

void html_parser::Move(int x, int y, int width, int &outwidth, int &outheight)
{
    Calc(x, y, width, outwidth, outheight);
    master->MoveBox();
}

void html_parser::Draw(int x, int y, int width, int &outwidth, int &outheight)
{
    Calc(x, y, width, outwidth, outheight);
    master->MoveBox();
    master->DrawBox(0);
}

void html_parser::Callback(callable *object, void (callable::*method)(callable *, char *))
{
    linkObject = object;
    linkMethod = method;
}

// The callback may replace or delete the document, and with it this parser
// and the box: it gets its own copy of the target, and nothing here runs
// after it.
void html_parser::Event(html_box *box)
{
    callable *object = linkObject;
    void (callable::*method)(callable *, char *) = linkMethod;
    if (!object || !method || !box)
        return;
    std::string target = box->GetData();
    (object->*method)(nullptr, target.data());
}
