/* fontgroup: reads the server's font names in slices on ticks into family
 * entries (one per family and foundry), lists them, and turns the chosen
 * family, size, slant, weight and spacing into a font name, or a typed name
 * back into the choices.  The sample is loaded only after the server has
 * confirmed that the name exists, because gadget fonts fall back silently. */
#include "dialogs/fontgroup_p.h"

#include "core/latin1_internal.h"

#include <ketrel/eprintf.h>

#include <X11/Xproto.h>
#include <X11/cursorfont.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr const char *kPattern = "-*-*-*-*-*-*-*-*-*-*-*-*-*-*";
// Every name the server lists, up to the most one request can ask for:
// the request's count is 16 bits wide, and a larger number, cut to those
// bits, would ask for none.
constexpr int kMaxServerNames = std::numeric_limits<decltype(xListFontsReq::maxNames)>::max();
constexpr int kSlicesPerList = 30;
constexpr int kNameChars = 100;
constexpr int kFieldCount = 14;
// Field indices count from zero, where field 0 is the empty text before a name's leading dash;
// with these, kFormat and splitFontName agree on where each part sits.
constexpr int kFoundryField = 1, kFamilyField = 2, kWeightField = 3, kSlantField = 4;
constexpr int kPixelSizeField = 7, kSpacingField = 11;
constexpr const char *kReading = "\n\nreading fonts...";
constexpr const char *kSampleText = "abcd ABCD 1234 \xe4\xf6\xfc";   // Latin-1 umlauts
constexpr const char *kNotFound = "Font not found";
// Fills the foundry, family, weight, slant, pixel size and spacing fields and leaves the other
// eight as wildcards; for example misc, fixed, bold, r, 13 and 'c' give
// "-misc-fixed-bold-r-*-*-13-*-*-*-c-*-*-*".
constexpr const char *kFormat = "-%s-%s-%s-%s-*-*-%s-*-*-*-%c-*-*-*";

// The choices reference their item arrays: these live as long as the program.
char *mutableText(const char *s) { return const_cast<char *>(s); }
// The item order must match spacingCodes, since spcs maps the selected index straight into that
// array, and the restriction values 1 and 2 select the second and third items.
char *spacitems[] = {mutableText("all"), mutableText("proportional"), mutableText("monospaced"),
                     mutableText("charcell"), nullptr};
// Only the starting items; showFamily replaces them with the chosen family's own slants.
char *slanitems[] = {mutableText("Roman"), mutableText("Italic"), mutableText("Oblique"), nullptr};
char *wghtitems[] = {mutableText("black"), mutableText("bold"), mutableText("demibold"), mutableText("medium"),
                     nullptr};
// An empty item list that detaches the slant and weight choices from family entries before those
// entries change or go away.
char *noitems[] = {nullptr};
constexpr char spacingCodes[] = {'*', 'p', 'm', 'c'};

// Copies at most N-1 bytes and always terminates, so a 10-byte field into a 4-byte array keeps its
// first 3 bytes.
template <size_t N>
void copyField(char (&to)[N], const char *from, size_t length)
{
    length = std::min(length, N - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

// A null source gives an empty string, and strnlen keeps the read within N-1 bytes even when the
// source is longer.
template <size_t N>
void copyText(char (&to)[N], const char *from)
{
    copyField(to, from ? from : "", from ? strnlen(from, N - 1) : 0);
}

// Case-insensitive, so "R" and "r" both give "Roman"; any other code returns null.
const char *slantName(const char *code)
{
    if (strcasecmp(code, "r") == 0)
        return "Roman";
    if (strcasecmp(code, "i") == 0)
        return "Italic";
    if (strcasecmp(code, "o") == 0)
        return "Oblique";
    return nullptr;
}

// Shows the watch while the server looks for a font.
class WatchCursor {
public:
    WatchCursor(Display *d, Window w) : d(d), w(w)
    {
        // With no display or no window nothing is created, and the destructor then sees a zero
        // cursor and does nothing.
        if (!d || !w)
            return;
        cursor = XCreateFontCursor(d, XC_watch);
        XDefineCursor(d, w, cursor);
        // Flushed so the watch is visible before the following font request waits for the server's
        // reply.
        XFlush(d);
    }
    ~WatchCursor()
    {
        if (!cursor)
            return;
        XUndefineCursor(d, w);
        XFreeCursor(d, cursor);
    }
    WatchCursor(const WatchCursor &) = delete;
    WatchCursor &operator=(const WatchCursor &) = delete;

private:
    Display *d;
    Window w;
    Cursor cursor = 0;
};

}  // namespace

// Walks the dash-separated pieces, copying only the fields kept; complete is set only when the
// last piece is field 14 or later, so a standard name with fourteen dashes is complete and a
// shorter one is not.
fontfields splitFontName(const char *name)
{
    fontfields f;
    if (!name)
        return f;
    const char *start = name;
    for (int field = 0;; field++) {
        const char *end = strchr(start, '-');
        const size_t length = end ? static_cast<size_t>(end - start) : strlen(start);
        switch (field) {
        case kFoundryField: copyField(f.foundry, start, length); break;
        case kFamilyField: copyField(f.family, start, length); break;
        case kWeightField: copyField(f.weight, start, length); break;
        case kSlantField: copyField(f.slant, start, length); break;
        case kPixelSizeField: copyField(f.pixelsize, start, length); break;
        // Only the first character of the spacing field is kept, lowered, so it compares directly
        // with spacingCodes.
        case kSpacingField: f.spacing = static_cast<char>(tolower(static_cast<unsigned char>(*start))); break;
        default: break;
        }
        if (!end) {
            f.complete = field >= kFieldCount;
            return f;
        }
        start = end + 1;
    }
}

// Duplicates and anything past kWeights are dropped; weightlist gets a pointer to the new text
// followed by a null, which keeps it usable as a choice's item list.
void fontfamily::addWeight(const char *w)
{
    for (int i = 0; i < nweights; i++)
        if (strcmp(weights[i], w) == 0)
            return;
    if (nweights >= kWeights)
        return;
    copyText(weights[nweights], w);
    weightlist[nweights] = weights[nweights];
    weightlist[++nweights] = nullptr;
}

void fontfamily::addSlant(const char *s)
{
    for (int i = 0; i < nslants; i++)
        if (strcmp(slants[i], s) == 0)
            return;
    if (nslants >= kSlants)
        return;
    copyText(slants[nslants], s);
    // The index of the Roman slant is recorded so that showFamily can preselect it.
    const char *label = slantName(s);
    if (label && strcmp(label, "Roman") == 0)
        roman = nslants;
    slantnames[nslants] = label ? mutableText(label) : nullptr;
    slantnames[++nslants] = nullptr;
}

// Keeps sizes in ascending numeric order and drops a size whose number is already present; with 10
// and 14 stored, "12" stops the scan at index 1, the memmove shifts "14" to slot 2, and "12" is
// written into slot 1.
void fontfamily::addSize(const char *s)
{
    const int number = atoi(s);
    int at = 0;
    for (; at < nsizes; at++) {
        const int here = atoi(sizes[at]);
        if (here == number)
            return;
        if (here > number)
            break;
    }
    if (nsizes >= kSizes)
        return;
    memmove(sizes[at + 1], sizes[at], sizeof sizes[0] * static_cast<size_t>(nsizes - at));
    copyText(sizes[at], s);
    nsizes++;
}

// Every control reports through controlSelected, and each one's userdata holds this object.
pfontgroup::pfontgroup(fontgroup *o) : owner(o)
{
    auto callback = static_cast<void (callable::*)(gadget *, int)>(&pfontgroup::controlSelected);
    gadget *controls[] = {&spacing, &families, &sizes, &slant, &weight, &name};
    for (gadget *g : controls) {
        g->userdata = reinterpret_cast<intptr_t>(this);
        g->Callback(this, callback);
    }
    hgroup.Horiz();
    vgroup.Vert();
    vgroup.Weight(40);
    families.Weight(150);
    families.ShowSelected();
    sizes.Weight(20);
    sizes.ShowSelected();
    spacing.Items(spacitems);
    slant.Items(slanitems);
    weight.Items(wghtitems);
    name.MaxChars(kNameChars);
    name.AlwaysMode();
    name.Font(FONT_FIXED);
    sample.AutoFormat();
    sample.Text(" \n \n \n \n ");
}

// Frees any server list still being read.
pfontgroup::~pfontgroup()
{
    stopReading();
    // The choices may still point into the entries.
    slant.Items(noitems);
    weight.Items(noitems);
}

// The spacing, slant and weight choices and the sample form a left column beside the family and
// size lists, with the name input below; Free calls this again when the group empties its members.
void pfontgroup::addMembers()
{
    vgroup.Add(spacing);
    vgroup.Add(slant);
    vgroup.Add(weight);
    vgroup.Add(sample);
    hgroup.Add(vgroup);
    hgroup.Add(families);
    hgroup.Add(sizes);
    owner->Add(hgroup);
    owner->Add(name);
}

// One request fetches every name, and the parsing is spread over ticks; the choices stay blocked
// until the last slice. A failed or empty reply leaves nothing blocked.
void pfontgroup::startReading()
{
    stopReading();
    Display *d = owner->display();
    if (!d)
        return;
    int n = 0;
    char **list = XListFonts(d, kPattern, kMaxServerNames, &n);
    if (!list)
        return;
    if (n <= 0) {
        XFreeFontNames(list);
        return;
    }
    servernames = list;
    namesdisplay = d;
    count = n;
    next = 0;
    hgroup.Block(1);
    sample.Font(FONT_GADGET);
    sample.Text(kReading);
}

void pfontgroup::stopReading()
{
    if (servernames)
        XFreeFontNames(servernames);
    servernames = nullptr;
    namesdisplay = nullptr;
    count = next = 0;
}

// A slice is a thirtieth of the list, at least one name: 3000 names take 30 ticks, 3010 take 31.
// After the last slice the names are freed and the families are sorted, listed and unblocked, and
// a name set meanwhile is mapped onto the choices.
void pfontgroup::readSlice()
{
    const int slice = std::max(1, count / kSlicesPerList);
    for (int i = 0; i < slice && next < count; i++)
        addName(servernames[next++]);
    if (next < count)
        return;
    stopReading();
    sortFamilies();
    shownames();
    hgroup.Unblock(1);
    sample.Text("");
    if (current[0]) {
        name.Default(current);
        nameTyped();
    }
}

// Families are keyed by their "family (foundry)" label: bylabel finds an entry and store owns it.
// An entry's spacing comes from the first name seen for it.
void pfontgroup::addName(const char *fontname)
{
    const fontfields f = splitFontName(fontname);
    if (!f.complete || atoi(f.pixelsize) == 0)
        return;     // scalable fonts have no sizes to list
    char label[110];
    snprintf(label, sizeof label, "%s (%s)", f.family, f.foundry);
    fontfamily *&entry = bylabel[label];
    if (!entry) {
        std::unique_ptr<fontfamily> made(new (std::nothrow) fontfamily);
        if (!made)
            outOfMemory("fontgroup");
        copyText(made->family, f.family);
        copyText(made->foundry, f.foundry);
        copyText(made->label, label);
        made->name = made->label;
        made->spacing = f.spacing;
        entry = made.get();
        store.push_back(std::move(made));
    }
    entry->addWeight(f.weight);
    entry->addSlant(f.slant);
    entry->addSize(f.pixelsize);
}

// One sort once everything is read instead of an ordered insertion per
// family; the stable sort keeps equal labels in the order they came.
void pfontgroup::sortFamilies()
{
    // This only unlinks the nodes; store keeps owning the entries.
    while (familylist.RemHead() != nullptr) {
    }
    std::vector<fontfamily *> order;
    order.reserve(store.size());
    for (auto &f : store)
        order.push_back(f.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const fontfamily *a, const fontfamily *b) { return kt_internal::compareFolded(a->label, b->label) < 0; });
    for (fontfamily *f : order)
        familylist.AddTail(f);
}

// The choices and lists are detached before store frees the entries they point into, and clearing
// bit 1 makes the next shownames rebuild the family rows.
void pfontgroup::forgetFamilies()
{
    slant.Items(noitems);
    weight.Items(noitems);
    families.RemoveAll();
    sizes.RemoveAll();
    while (familylist.RemHead() != nullptr) {
    }
    bylabel.clear();
    store.clear();
    flags &= ~1;
}

// No selection (-1) or an index outside spacingCodes gives the wildcard.
char pfontgroup::spcs()
{
    const int item = spacing.Selected();
    return item >= 0 && item < static_cast<int>(sizeof spacingCodes) ? spacingCodes[item] : '*';
}

// List rows count from 1, so anything below 1 means no family is chosen.
fontfamily *pfontgroup::selectedFamily()
{
    const int row = families.Selected();
    return row > 0 ? static_cast<fontfamily *>(families.GetData(row)) : nullptr;
}

// Bit 1 of flags says the rows are listed. The first call fills them in familylist order and locks
// families whose spacing differs from the chosen code, and later calls only relock or unlock them,
// which keeps the selection. A restriction fixes the spacing choice and locks it.
void pfontgroup::shownames()
{
    if (restriction == 0) {
        spacing.Unlock();
    } else {
        spacing.Lock();
        spacing.Selected(restriction);
    }
    slant.Items(noitems);
    weight.Items(noitems);
    const char code = spcs();
    auto excluded = [code](const fontfamily *f) { return code != '*' && f->spacing != code; };
    if (!(flags & 1)) {
        families.RemoveAll();
        sizes.RemoveAll();
        int row = 0;
        // The walk ends at the node whose next is null, so that node is never listed.
        for (node *n = familylist.head; n->next; n = n->next) {
            auto *f = static_cast<fontfamily *>(n);
            families.AddAtEnd(f->label, f);
            row++;
            if (excluded(f))
                families.LockItem(row);
        }
        flags |= 1;
        return;
    }
    for (int row = 1; row <= families.Count(); row++) {
        if (excluded(static_cast<fontfamily *>(families.GetData(row))))
            families.LockItem(row);
        else
            families.UnlockItem(row);
    }
    if (fontfamily *f = selectedFamily())
        showFamily(f);
    else
        sizes.RemoveAll();
}

// The slant starts at the family's Roman index.
void pfontgroup::showFamily(fontfamily *f)
{
    slant.Items(f->slantnames);
    weight.Items(f->weightlist);
    slant.Selected(f->roman);
    sizes.RemoveAll();
    for (int i = 0; i < f->nsizes; i++)
        sizes.AddAtEnd(f->sizes[i]);
}

void pfontgroup::controlSelected(gadget *g, int) { handle(g, 0); }

// flag 1 comes from nameTyped and suppresses generateName, so a typed name is not overwritten by
// one rebuilt from the choices.
void pfontgroup::handle(gadget *g, int flag)
{
    if (g == &spacing)
        shownames();
    if (g == &families) {
        if (fontfamily *f = selectedFamily())
            showFamily(f);
    }
    if (g == &name) {
        name.Input(current, sizeof current);
        nameTyped();
        return;
    }
    if (flag == 0)
        generateName();
}

// Any part that is not chosen becomes a wildcard; size rows count from 1, hence row - 1.
void pfontgroup::generateName()
{
    fontfamily *f = selectedFamily();
    const int w = weight.Selected(), s = slant.Selected(), row = sizes.Selected();
    const char *weighttext = f && w >= 0 && w < f->nweights ? f->weights[w] : "*";
    const char *slanttext = f && s >= 0 && s < f->nslants ? f->slants[s] : "*";
    const char *sizetext = f && row > 0 && row <= f->nsizes ? f->sizes[row - 1] : "*";
    char generated[256];
    snprintf(generated, sizeof generated, kFormat, f ? f->foundry : "*", f ? f->family : "*", weighttext,
             slanttext, sizetext, spcs());
    copyText(current, generated);
    name.Default(current);
    showSample(current);
}

// The server is asked for at most one matching name, and the font is set only on a match;
// otherwise only the text changes and the previous font stays.
void pfontgroup::showSample(const char *fontname)
{
    if (reading()) {
        sample.Font(FONT_GADGET);
        sample.Text(kReading);
        return;
    }
    Display *d = owner->display();
    int found = 0;
    if (d && fontname[0]) {
        WatchCursor watch(d, owner->gg_win());
        if (char **list = XListFonts(d, fontname, 1, &found))
            XFreeFontNames(list);
    }
    if (found > 0) {
        sample.Font(fontname);
        sample.Text(kSampleText);
    } else {
        sample.Text(kNotFound);
    }
}

// Maps the current name back onto the choices when the chooser lists its
// family and size; other names only change the sample.
void pfontgroup::nameTyped()
{
    showSample(current);
    if (reading())
        return;
    const fontfields f = splitFontName(current);
    // Incomplete names and scalable ones (pixel size 0) are not mapped.
    if (!f.complete || atoi(f.pixelsize) < 1)
        return;
    char label[110];
    snprintf(label, sizeof label, "%s (%s)", f.family, f.foundry);
    auto at = bylabel.find(label);
    if (at == bylabel.end())
        return;
    fontfamily *family = at->second;
    // Without a restriction the spacing goes back to "all", so no family row stays locked against
    // the typed name.
    if (restriction == 0) {
        spacing.Selected(0);
        shownames();
    }
    families.Selected(familylist.Find(family));
    if (selectedFamily() != family)
        return;     // its row is locked by the spacing restriction
    // Shows the family's slants, weights and sizes without generating a new name.
    handle(&families, 1);
    const int size = atoi(f.pixelsize);
    // Each loop keeps the last match; when nothing matches, that choice keeps its earlier
    // selection.
    for (int i = 0; i < family->nsizes; i++)
        if (atoi(family->sizes[i]) == size)
            sizes.Selected(i + 1);
    for (int i = 0; i < family->nslants; i++)
        if (strcasecmp(family->slants[i], f.slant) == 0)
            slant.Selected(i);
    for (int i = 0; i < family->nweights; i++)
        if (strcasecmp(family->weights[i], f.weight) == 0)
            weight.Selected(i);
}

fontgroup::fontgroup() : fontgroup_private(new (std::nothrow) pfontgroup(this))
{
    if (!fontgroup_private)
        outOfMemory("fontgroup");
    Name("fontgroup");
    Vert();
    fontgroup_private->addMembers();
}

// Free runs first, while the private part still exists to stop the reading and forget the
// families.
fontgroup::~fontgroup()
{
    if (win)
        Free();
    delete fontgroup_private;
}

// Reading starts before the window exists and is stopped again if creation fails; GM_TICKALWAYS
// delivers the ticks that drive readSlice.
int fontgroup::Create()
{
    if (win)
        return 1;
    pfontgroup *p = fontgroup_private;
    p->startReading();
    if (!bordergroup::Create()) {
        p->stopReading();
        return 0;
    }
    Mode(gg_mode() | GM_TICKALWAYS);
    return 1;
}

// The families are forgotten, so the next Create reads the server's names afresh.
void fontgroup::Free()
{
    pfontgroup *p = fontgroup_private;
    p->stopReading();
    bordergroup::Free();
    // Groups that empty their members at Free need them again before the
    // next layout.
    if (group_free_clear)
        p->addMembers();
    p->forgetFamilies();
}

// Ticks are consumed here and never reach bordergroup.
int fontgroup::GActivate(XEvent *ev, int type)
{
    if (type != GT_TICK)
        return bordergroup::GActivate(ev, type);
    if (fontgroup_private->reading())
        fontgroup_private->readSlice();
    return 0;
}

// Returns the internal buffer itself, whose contents change with every later edit or selection.
char *fontgroup::GetFont() { return fontgroup_private->current; }

// Takes the same path as typing a name; during reading only the sample changes, and readSlice maps
// the name once the families are listed.
void fontgroup::SetFont(const char *fontname)
{
    pfontgroup *p = fontgroup_private;
    p->name.Default(fontname);
    p->handle(&p->name, 0);
}

namespace {

// The value is a spacing item index. It is applied at once only when a window exists and reading
// is over; otherwise the shownames call at the end of readSlice applies it.
void restrictSpacing(pfontgroup *p, short restriction)
{
    p->restriction = restriction;
    if (p->owner->gg_win() && !p->reading()) {
        p->shownames();
        p->generateName();
    }
}

}  // namespace

// 2 selects the "monospaced" item, whose code is 'm'.
void fontgroup::Spacing_Fixed() { restrictSpacing(fontgroup_private, 2); }
void fontgroup::Spacing_Proportional() { restrictSpacing(fontgroup_private, 1); }
void fontgroup::Spacing_All() { restrictSpacing(fontgroup_private, 0); }
