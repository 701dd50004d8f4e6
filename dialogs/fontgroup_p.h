/* The font chooser's private part: the families read from the server's
 * font names and the controls that show them. */
#ifndef KETREL_DIALOGS_FONTGROUP_P_H
#define KETREL_DIALOGS_FONTGROUP_P_H

#include <ketrel/callable.h>
#include <ketrel/choice.h>
#include <ketrel/dlist.h>
#include <ketrel/fontgroup.h>
#include <ketrel/group.h>
#include <ketrel/input.h>
#include <ketrel/listview.h>
#include <ketrel/text.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The fields of a font name that the chooser uses, each bounded to its
// place in a family entry.
struct fontfields {
    char foundry[50] = "";
    char family[50] = "";
    char weight[15] = "";
    char slant[4] = "";
    char pixelsize[5] = "";
    char spacing = '\0';    // lower case
    bool complete = false;  // all fourteen fields are present
};

// Splits a font name at its '-' separators, keeping empty fields.
fontfields splitFontName(const char *name);

// One family of one foundry, with what its fonts offer.
struct fontfamily : node {
    static constexpr int kWeights = 8, kSlants = 6, kSizes = 80;
    int nweights = 0, nslants = 0, nsizes = 0;
    int roman = 0;              // index of the slant "Roman"
    char spacing = '\0';        // 'p', 'm' or 'c'
    char weights[kWeights][15] = {};
    char *weightlist[kWeights + 1] = {};
    char slants[kSlants][4] = {};
    char *slantnames[kSlants + 1] = {};
    char family[50] = "";
    char foundry[50] = "";
    char label[110] = "";       // "family (foundry)": sort and search key
    char sizes[kSizes][5] = {};

    void addWeight(const char *w);
    void addSlant(const char *s);
    void addSize(const char *s);
};

class pfontgroup : public callable {
public:
    explicit pfontgroup(fontgroup *o);
    ~pfontgroup();
    static pfontgroup *of(fontgroup *g) { return g->fontgroup_private; }

    void addMembers();
    void startReading();
    void stopReading();
    void readSlice();
    void addName(const char *name);
    void sortFamilies();
    void forgetFamilies();
    void shownames();
    void handle(gadget *g, int flag);
    void controlSelected(gadget *g, int);
    void showFamily(fontfamily *f);
    void generateName();
    void showSample(const char *name);
    void nameTyped();
    char spcs();
    fontfamily *selectedFamily();
    bool reading() const { return servernames != nullptr; }

    fontgroup *owner;
    group hgroup;
    group vgroup;
    choice spacing;
    listview families;
    listview sizes;
    choice slant;
    choice weight;
    input name;
    text sample;
    char current[101] = "";
    char **servernames = nullptr;
    Display *namesdisplay = nullptr;    // the connection that gave servernames
    dlist familylist;
    int count = 0;
    int next = 0;
    short restriction = 0;      // 0 all, 1 proportional, 2 fixed
    unsigned char flags = 0;    // bit 0: the family list is filled

    std::vector<std::unique_ptr<fontfamily>> store;          // owns the entries
    std::unordered_map<std::string, fontfamily *> bylabel;   // finds them while reading
};

#endif
