/* The private part of the multi-column list, shared by its units: the row
 * model (multilistview.cpp), the windows and their layout
 * (multilistview_windows.cpp), drawing and scrolling
 * (multilistview_draw.cpp), column-border dragging
 * (multilistview_columndrag.cpp), and selection, marking and keys
 * (multilistview_input.cpp).  The column width is a plain function of the
 * column records so that it is checked without a display. */
#ifndef KETREL_MULTILISTVIEW_P_H
#define KETREL_MULTILISTVIEW_P_H

#include <ketrel/gfx_builtin.h>
#include <ketrel/multilistview.h>
#include <ketrel/scroller.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace kt_internal {

// What the width of a column depends on.
struct ColumnShape {
    int flags = LV_ALIGNMENT;
    int weight = 0;
    int width = 0;          // tenths of the row pitch
    int x = 0;              // left edge, set by the layout
    int userwidth = -1;     // -1: none
    int contentwidth = 0;
};

struct ListGeometry {
    int W = 0;              // list width
    int b = 0;              // border width
    int S = 20;             // scroll bar width
    int p = 1;              // row pitch
};

// The width of column c's slot (field and scale button) in a list of total
// width g.W; `suppressLast` leaves out the clamp at the right edge.
int columnSize(const std::vector<ColumnShape> &columns, int c, const ListGeometry &g, bool suppressLast = false);

// Where one list's rows live (rowstore.cpp): pieces of heap blocks, given
// back one at a time or all at once.  Rows are made and freed on the
// application's thread only.
class RowStore {
public:
    static constexpr size_t kLargestSlot = 512;     // larger rows get a block each

    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // `bytes` at pointer alignment, or null when memory ran out.
    void *take(size_t bytes);
    void give(void *row);
    // Every row at once: the blocks go back to the heap.
    void releaseAll();

    size_t bytesHeld() const { return held; }
    int blocksHeld() const { return blockCount; }

    struct Block;
    struct Slot;
    struct FreeSlot;

private:
    Block *newBlock(size_t size);
    void dropBlock(Block *b);
    void unlist(FreeSlot *f);

    Block *blocks = nullptr;        // every block, newest first
    Block *current = nullptr;       // the block new rows are cut from
    FreeSlot **freeLists = nullptr; // one per slot size, made with the first hole
    size_t held = 0;
    int blockCount = 0;
};

}  // namespace kt_internal

struct mlvcolumn {
    kt_internal::ColumnShape shape;
    int alignment = 0;
    const char *title = nullptr;
    callable *hookobject = nullptr;
    lv_hookmember hookmember = nullptr;
    lv_hookpairmember hookpair = nullptr;   // the member form that takes a callable first
    lv_hookfunction hookfunction = nullptr;
    void *hookdata = nullptr;
    gadget field;
    gadget scalebutton;
    mlvtext titlegadget;
};

class pmultilistview {
public:
    explicit pmultilistview(multilistview *o);
    ~pmultilistview();

    // For the lists built on this one that fill many rows in one pass.
    static pmultilistview *of(multilistview *list) { return list->multilistview_private; }

    // Column c's draw hook (from 0), in the form it was given: a function,
    // or an object with a member of either form; none that can be called
    // takes the hook off.
    void setHook(int c, callable *object, lv_hookmember member, lv_hookpairmember pair, lv_hookfunction function,
                 void *data);
    static int callHook(const mlvcolumn &col, hook_data *h);

    multilistview *owner;
    int mode = 0;
    enum : unsigned char {
        kMulti = 0x01, kDirectMulti = 0x02, kFocus = 0x04, kMarking = 0x08,
        kScrollUp = 0x10, kScrollDown = 0x20, kMarkValue = 0x40, kNameColumn = 0x80,
    };
    unsigned char state = 0;
    enum : unsigned char { kTitles = 0x01, kDoubleReported = 0x02 };
    unsigned char state2 = 0;
    int namecolumn = -1;    // the first column with LV_NAME, -1: none
    int spacing = 0;
    int scrollerwidth = 20;
    int visible = 1;
    int barvisible = 0;     // the view height the scroll bar was last given
    int rowheight = 1;
    int columncount = 0;
    int titleheight = 0;
    dlist rows;
    kt_internal::RowStore store;    // where the rows live
    GC draggc = nullptr;
    int dragx = 0;
    // The top, selected and reported rows' numbers follow every change of
    // the rows, so that rows are found by walking from them (row()).
    int top = 1;
    lvnode *topnode = nullptr;
    int selected = 0;
    lvnode *selnode = nullptr;
    // The row that Selected() reports in normal mode, followed by its node
    // so that moves and removals of other rows do not change which row it is.
    int reported = 0;
    lvnode *reportednode = nullptr;
    int clickedcolumn = 0;
    scroller bar;
    std::vector<std::unique_ptr<mlvcolumn>> columns;
    std::vector<std::unique_ptr<mlvcolumn>> retired;   // replaced while drawing, kept until it is safe
    gfx_locked lockedlook;
    hook_data hook{};
    // Set while the cells are drawn: a content-following column that widens
    // then lays the list out again but does not redraw from inside the draw.
    bool drawing = false;
    bool relayoutwanted = false;
    // Set when the rows change while a draw is in progress; that draw then
    // stops and the view is drawn again afterwards.
    bool redrawwanted = false;
    bool redrawing = false;
    // Counts the changes of rows and columns, so that a draw notices a hook
    // that changed them under it.
    unsigned generation = 0;
    unsigned columnset = 0;     // counts the replacements of the column records
    unsigned marksset = 0;      // counts the marks set (setMark)
    // Set while Columns configures its new records: the columns are laid
    // out, and a shown list's windows made, once every record is there.
    bool configuring = false;
    std::vector<lvnode *> passrows;     // the rows of a draw pass, kept for its next one

    /* model (multilistview.cpp) */
    lvnode *buildRow(const char *const *texts, int n, int namecolumn, void *data);
    lvnode *row(int nr);
    int numberOf(lvnode *n);
    void insertRow(lvnode *n, lvnode *before);
    void takePlace(lvnode *old, lvnode *n);
    void unlinkRow(lvnode *n);
    void setMark(lvnode *n, bool on);
    void freeRow(lvnode *n);
    void rowsChanged(int from, int shiftedFrom, int delta);
    void rowsChanged(int from);
    void renumber(int shiftedFrom, int delta);
    void shift(int at, int delta);
    void keepTop(int topnow);
    void showChange(int from);

    /* windows and layout (multilistview_windows.cpp) */
    void layout(int W, int H);
    void measureTitles();
    void readColumnResources();
    bool makeColumnWindows(int i);
    void showColumns();
    void freeSubWindows(int made);

    /* column-border dragging (multilistview_columndrag.cpp) */
    void dragLine();
    int sumTo(int k);
    int dragPress(int k);
    void dragMotion(int k, int px);
    void dragRelease(int k);
    void setUserWidth(int c, int e);

    /* drawing (multilistview_draw.cpp) */
    int pitch() const;
    kt_internal::ListGeometry geometry(int W) const;
    std::vector<kt_internal::ColumnShape> shapes() const;
    int cs(int i, int W);
    int listBackground();
    void syncScroll();
    void applyTop(int newtop);
    void scrollRedraw(int oldposition);
    bool drawWindowRow(int i, lvnode *&n, int nr, mlvcolumn *only);
    lvnode *following(lvnode *n, int nr, unsigned &gen);
    void clearWindowRows(int i, int count, mlvcolumn *only);
    void drawCell(lvnode *n, int nr, int windowrow, int c);
    void cellColours(lvnode *n, mlvcolumn &col, unsigned long &fg, unsigned long &bg);
    void drawCellText(lvnode *n, int c, int x, int y);
    bool hooked(mlvcolumn *only) const;
    void drawPlainRows(int i, int count, lvnode *n, mlvcolumn *only);
    void drawRowsFrom(int nr, mlvcolumn *only = nullptr, int end = -1);
    void drawAll(mlvcolumn *only = nullptr) { drawRowsFrom(top, only); }
    void drawRow(int nr);
    void drawBand(mlvcolumn *col, int y, int h);
    void redrawFields();
    void drawSelectionChange(int oldnr);
    void lockOverlay(int y, int h, mlvcolumn *only);
    mlvcolumn *columnOf(gadget *g, bool &scale);
    int columnIndex(gadget *g);
    bool windows() const { return owner->gg_win() != 0; }
    void focusMark(bool on);

    /* selection and keys (multilistview_input.cpp) */
    gadget *routed();       // the scroll bar, when an event came through it
    void followBar();
    void setSelected(int nr);
    void markRange(int from, int to, int value);
    int rowAt(int y, bool limitToVisible);
    int press(XEvent *ev, gadget *child);
    int motion(int y);
    int tickScroll();
    int release(XEvent *ev);
    int key(XEvent *ev);
    bool typeAhead(char c);
};

// Brings rows of a list in line with a new sequence of rows in one pass
// that walks the rows by their links, never by number: a row whose data
// stays and whose texts need no renewal is kept, any other row is rebuilt
// in its place, rows beyond the old ones are added and the old rows left
// over are removed by finish(), which puts the view right once.  The pass
// covers every row, or the rows from `first` up to `end` (exclusive; null:
// to the last row).  The selection, the reported row, the marks and the
// locks stay with the data their rows show, not with the place: a row
// rebuilt for other data loses them to the row the pass builds for that
// data, before or after it, and when the pass builds none (the data is
// shown no more) they are gone, as they go with a removed row.  For views
// that derive their rows from a model of their own (the tree view).
class rowSync {
public:
    explicit rowSync(multilistview *list);
    rowSync(multilistview *list, lvnode *first, lvnode *end);
    ~rowSync() { finish(); }
    rowSync(const rowSync &) = delete;
    rowSync &operator=(const rowSync &) = delete;

    // The next row shows texts (one per column) and carries data; `renew`
    // rebuilds it even when it already carries this data.  Returns the row
    // (null when it could not be built).
    lvnode *put(const char *const *texts, void *data, bool renew);
    void finish();

private:
    // The data of the selected or reported row when the pass began, and
    // the row the pass built for it, with its number.
    struct Follower {
        void *data = nullptr;
        lvnode *row = nullptr;
        int nr = 0;
    };

    // A mark and a lock, as a row let go of had them.
    struct RowState {
        bool marked = false;
        bool locked = false;
    };

    int number();
    void next();
    void letGo(lvnode *old);
    void handOn(lvnode *old);
    lvnode *builtFor(void *data);
    void take(lvnode *n);
    void give(lvnode *n, RowState state);
    void follow(lvnode *n, int at);
    static void settle(const Follower &f, lvnode *&kept, int &keptnr);

    pmultilistview *p;
    Follower selection, reported;
    // The marks and locks of rows let go of, by the data they showed, until
    // the pass builds a row for it.
    std::unordered_map<void *, RowState> loose;
    // The rows the pass built in the place of other data, indexed by their
    // data only when a marked or locked row let go of later asks for one.
    std::vector<lvnode *> built;
    std::unordered_map<void *, lvnode *> builtIndex;
    size_t indexed = 0;
    lvnode *at;             // the old row the next put() compares with
    lvnode *end = nullptr;  // the first row after the range
    int nr = 0;             // at's number; 0 until needed
    int firstChanged = 0;   // 0: nothing changed yet
    int added = 0;
    bool done = false;
};

#endif
