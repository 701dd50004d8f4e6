/* html_parser: turns a text in the library's HTML subset into a master box
 * full of layout items, in its constructor, and drives the passes of that
 * box tree for the HTML view.  Every document is taken as untrusted: any
 * text gives a defined result, in time linear in its length.  CharTable
 * translates the named character entities to Latin-1 codes. */
#ifndef KETREL_HTML_PARSER_H
#define KETREL_HTML_PARSER_H

#include <ketrel/callable.h>
#include "html/html_drawspec_p.h"
#include "html/html_item_p.h"

#include <string>
#include <string_view>
#include <vector>

class html_box;
class html_stack;
class html_valuestack;

class html_parser {
public:
    // Parses the text and measures its items at once; with `measure`
    // false, the items are measured by the first Calc or Create instead,
    // for a document given before its targets can have fonts.
    explicit html_parser(const char *text, bool measure = true);
    ~html_parser();
    html_parser(const html_parser &) = delete;
    html_parser &operator=(const html_parser &) = delete;

    // Makes the boxes' targets where the last Calc placed the boxes.
    void Create(html_drawspec *parent);
    void Free();
    void Calc(int x, int y, int width, int &outwidth, int &outheight);
    void Move(int x, int y, int width, int &outwidth, int &outheight);
    void Draw(int x, int y, int width, int &outwidth, int &outheight);
    void Callback(callable *object, void (callable::*method)(callable *, char *));
    void Event(html_box *box);

    void newtag(const char *tag, int length);
    // The value of attribute `name` of `tag` ("ON" with flag 0), its
    // entities translated; null when absent.  Valid until the next lookup.
    char *parameter(const char *tag, const char *name, int flag);
    // `length` characters of text (0: all) with the entities translated;
    // an '&' that starts none stays.  Valid until the next call.
    char *entity(const char *text, int length);
    void tag_dl_restore();

    // Open elements beyond which opening tags are ignored, and links or
    // anchors nested beyond which no further sub-box opens: the passes
    // recurse once per nested box, and the tag tests walk the open
    // elements, so both stay bounded whatever the document.
    static constexpr int kMaxOpenElements = 1000;
    static constexpr int kMaxNestedBoxes = 4;

    // Declared first: the items of all boxes live here, and go after them.
    html_arena items;
    html_box *master;
    html_stack *tags;
    unsigned char flags = 0;            // PREFORMATTED, IN_BODY
    html_valuestack *styles;
    html_valuestack *sizes;
    html_valuestack *counters;
    int blockquoteIndent = 80, listIndent = 20, definitionIndent = 20;
    std::string attribute;
    bool hasAttribute = false;
    int entityCapacity = 0;
    std::vector<char> entityBuffer;
    callable *linkObject = nullptr;
    void (callable::*linkMethod)(callable *, char *) = nullptr;

    enum : unsigned char { PREFORMATTED = 1, IN_BODY = 2 };

private:
    class TagName;
    void parse(std::string &text);
    // The tag's text without its '<' and '>'; read only during the call.
    void handleTag(const char *tag);
    void textRun(const char *from, const char *to);
    void add(html_item *item);
    bool inBody() const { return flags & IN_BODY; }
    void closingTag(const char *tag, const TagName &name);
    void openingTag(const char *tag, const TagName &name);
    void styleOpen(const char *word, unsigned bit);
    void styleClose(const char *word);
    void fontOpen(const char *size);
    void fontClose();
    void divOpen(int align);
    void divClose();
    void linkOpen(const char *tag);
    void linkClose();
    // Pulls the open elements through `word`, or down to it (`through`
    // false), closing the links and anchors among them.
    void pullTags(const char *word, bool through);
    void closeBox(bool link);
    void listItem(bool closing);
    int alignOf(const char *tag);
    void expandTabs(const char *text);
    void endPendingLine();

    int openBoxes = 0;
    // A closing p ends its line, unless a break comes first that ends it
    // anyway: so the paragraph that follows gets no gap of its own.
    bool lineEndPending = false;
    // The column the next character of preformatted text falls in.
    int column = 0;
    std::string expanded;

    // The sizing pass, once.
    void measure();
    bool measured = false;
};

class CharTable {
public:
    struct row {
        const char *name;
        int code;
    };
    static const row translate[101];
    // The code of a name with '&' and ';' (a space when unknown).
    static int Translate(const char *name);
    // The code of a bare name; -1 when unknown.
    static int Find(std::string_view name);
};

#endif
