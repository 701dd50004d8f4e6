/* multilistview: the multi-column list.  A sunken frame with one field
 * window per column, optional column titles, draggable column borders and a
 * vertical scroll bar.  Rows are copied into one block each; the application
 * picks rows with the mouse or keys (a single selected row) and marks any
 * number of them.  Rows and columns count from 1. */
#ifndef KETREL_MULTILISTVIEW_H
#define KETREL_MULTILISTVIEW_H

#include "kt_export.h"

#include "Ddraw.h"
#include "callable.h"
#include "dlist.h"
#include "gadget.h"

class multilistview;
class pmultilistview;
class pmlvtext;

// One row: its list links, where node::name points at the text of the name
// column (or is null), the flags and the application's data pointer.  The
// texts are copies that live in the same heap block as the row.
struct KT_API lvnode : node {
    signed int marked : 1;      // -1 when marked
    unsigned int locked : 1;
    void *data;                 // never dereferenced or freed by the list
    int ntexts;                 // how many texts the row was built with
    char **texts;
};

// What a column's draw hook is handed for one cell.  Pointers keep their
// full width.
struct KT_API hook_data {
    int command;                // 2: draw a cell
    int row;
    int column;                 // from 1
    int x;                      // 0: where the hook may start drawing
    int y;                      // top of the row in the field window
    int width;                  // of the field
    int height;                 // of a row, without the spacing
    int state;                  // LV_STATE_* ored
    gadget *field;              // the field: its window and GC take the drawing
    multilistview *list;
    void *rowdata;
    void *hookdata;
};

constexpr int LV_STATE_SELECTED = 1;
constexpr int LV_STATE_MARKED = 2;
constexpr int LV_STATE_LOCKED = 4;

// A draw hook returns the x at which the list draws the text; a negative
// value says that the hook changed the GC's colours (the list restores them)
// and its magnitude is that x.
typedef int (*lv_hookfunction)(hook_data *);
typedef int (callable::*lv_hookmember)(hook_data *);
// The one-column list's member hook may also take a callable first; it gets
// the record in both places.
typedef int (callable::*lv_hookpairmember)(callable *, hook_data *);

// Which fields of a column_spec are valid, and the column's switches.
constexpr int LV_WEIGHT = 0x01;         // share of the width in percent
constexpr int LV_WIDTH = 0x02;          // fixed width in tenths of the row pitch
constexpr int LV_SELECTABLE = 0x04;
constexpr int LV_NOTSELECTABLE = 0x08;
constexpr int LV_HOOK = 0x10;           // hookobject/hookmember or hookfunction, hookdata
constexpr int LV_ALIGNMENT = 0x20;      // 0 left, 1 centred, 2 right
constexpr int LV_TITLE = 0x40;
constexpr int LV_NAME = 0x80;           // the row's name: type-ahead, alphabetical order
constexpr int LV_RESIZABLE = 0x100;     // a scale button at the right edge (not the last column)
constexpr int LV_CONTENTWIDTH = 0x200;  // the width follows the texts drawn (not the last column)

// LV_CONTENTWIDTH: the column is as wide as the widest text drawn in it so
// far, at least its title, and is measured anew when rows are removed.
// With LV_WEIGHT that width is capped at `weight` percent of the width the
// columns share (with LV_WIDTH, at the fixed width); the other weighted
// columns share what it leaves.  A width from the user (a dragged border,
// or the field's "width" resource) fixes it.
//
// LV_NAME: a row's name is its text in the first LV_NAME column.  A key
// that types a character (without Ctrl or Alt) while the list has the
// focus selects, as the arrow keys do, the next row after the selected
// one whose name begins with that character, letters in either case
// (Latin-1 letters too), wrapping round to the first row once; locked rows are skipped.  Each key
// searches on its own, there is no prefix: typing "bar" goes to the next
// name beginning with "b", then to the next with "a", then with "r".  A
// printable key is used up, match or not.

struct KT_API column_spec {
    int flags = 0;
    int weight = 0;
    int width = 0;
    int alignment = 0;
    const char *title = nullptr;        // kept as the pointer: it must outlive the list
    callable *hookobject = nullptr;     // with hookmember; null: hookfunction is called
    lv_hookmember hookmember = nullptr;
    lv_hookfunction hookfunction = nullptr;
    void *hookdata = nullptr;
};

class KT_API multilistview : public gadget, public Ddraw {
public:
    multilistview();
    ~multilistview() override;

    /* ---- columns ----
     * Both may be called at any time; a shown list shows the new columns at
     * once.  Columns replaces every column and keeps the rows: a row keeps
     * the texts it was made with, so a column it has no text for shows
     * empty.  ColumnConfigure changes only what the given column_spec's flags name. */
    void Columns(int count, column_spec *specs);
    void ColumnConfigure(int column, column_spec *spec);

    /* ---- rows: texts is an array of one text per column ---- */
    void AddAtBegin(const char *const *texts);
    void AddAtBegin(const char *const *texts, void *data);
    void AddAtEnd(const char *const *texts);
    void AddAtEnd(const char *const *texts, void *data);
    void AddBefore(int row, const char *const *texts);
    void AddBefore(int row, const char *const *texts, void *data);
    void Replace(int row, const char *const *texts);
    void Replace(int row, int column, const char *text);   // column from 0
    void Remove(int row);
    void Remove(int from, int to);
    void RemoveAll();
    void MoveLine(int from, int to);
    int Count();
    void *GetData(int row);
    void ChangeData(int row, void *data);
    void LockItem(int row);
    void UnlockItem(int row);
    void MarkItem(int row);
    void UnmarkItem(int row);
    // Rows count from 1.  IsMarked gives -1 for a marked row, 0 otherwise
    // (also for a row that does not exist).  FindNextMarked gives the next
    // marked row after `row`, 0 when there is none; a walk starts with 0.
    int IsMarked(int row);
    int FindNextMarked(int row);
    void Spacing(int pixels);

    /* ---- view ---- */
    void Top(int row);
    int Top();
    int visible_width();
    int visible_height();

    /* ---- selection and marking ----
     * In the normal mode (the default) keyboard moves are not reported:
     * the arrow keys, Home, End, Prior, Next and type-ahead move the
     * highlight and only notify the value link; a click (on its release) or
     * Return is reported, and Selected() then gives that row.  With
     * ShowSelected() every keyboard move is reported as well. */
    void Selected(int row);
    int Selected();
    int SelectedColumns();
    void ShowSelected();
    void ReadOnly();
    void MultiSelect();
    void DirectMulti();
    void SingleSelect();

    /* ---- the gadget protocol ---- */
    void GExpose(XEvent *ev) override;
    void GActionPress(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    void GActionRelease(int x, int y, int xroot, int yroot, unsigned state, int button, int type) override;
    int GMouseMove(int x, int y, int xroot, int yroot, unsigned state, int button) override;
    int GActivate(XEvent *ev, int type) override;
    int GSelected(XEvent *ev, int type, int inside) override;
    void GSetLimits() override;
    int Create() override;
    void Free() override;
    void Resize(int w, int h) override;
    void Lock() override;
    void Unlock() override;
    void Block(int) override;
    void Unblock(int) override;

private:
    friend class pmultilistview;
    pmultilistview *multilistview_private;
};

// A column title: raised, in font 2, underscores shown as they are; it
// takes no input.
class KT_API mlvtext : public gadget, public Ddraw {
public:
    mlvtext();
    ~mlvtext() override;

    void Text(const char *text);
    void BackgroundPixel(unsigned long pixel);   // set by the list before Create

    void GExpose(XEvent *ev) override;
    int GActivate(XEvent *ev, int type) override;
    void GSetLimits() override;
    int Create() override;

private:
    friend class pmlvtext;
    pmlvtext *mlvtext_private;
};

/* The marked rows, or without marks the row that Selected() reports. */
// Moves them one row up (a block of marked rows moves together).
KT_API void lv_moveUp(multilistview *list);
// One row down.
KT_API void lv_moveDown(multilistview *list);
// Hands a row's data on to a member that takes it as its callable argument.
namespace kt_detail {
struct rowDataAsCallable : callable {
    callable *object;
    void (callable::*member)(callable *, void *);
    rowDataAsCallable(callable *o, void (callable::*m)(callable *, void *)) : object(o), member(m) {}
    void take(void *data, void *)
    {
        if (object && member)
            (object->*member)(static_cast<callable *>(data), nullptr);
    }
};
}  // namespace kt_detail

// Removes them, handing each one's data to the function afterwards (to free
// what it points at); the second argument of the function form is unused,
// a member is called with the data and a null pointer.  The member may take
// the data as a void * or as a callable *.
KT_API void lv_remove(multilistview *list, void *, void (*function)(void *));
KT_API void lv_remove(multilistview *list, callable *object, void (callable::*member)(void *data, void *));
template <class T> void lv_remove(multilistview *list, kt_same_t<T> *object, void (T::*member)(void *data, void *))
{
    lv_remove(list, kt_detail::asCallable(object), kt_detail::asCallableMember(member));
}
template <class T> void lv_remove(multilistview *list, kt_same_t<T> *object, void (T::*member)(callable *data, void *))
{
    kt_detail::rowDataAsCallable pass(kt_detail::asCallable(object), kt_detail::asCallableMember(member));
    lv_remove(list, &pass, static_cast<void (callable::*)(void *, void *)>(&kt_detail::rowDataAsCallable::take));
}
// Calls the function with each one's data; the members as lv_remove does.
KT_API void lv_forMarked(multilistview *list, void *, void (*function)(void *));
KT_API void lv_forMarked(multilistview *list, callable *object, void (callable::*member)(void *data, void *));
template <class T>
void lv_forMarked(multilistview *list, kt_same_t<T> *object, void (T::*member)(void *data, void *))
{
    lv_forMarked(list, kt_detail::asCallable(object), kt_detail::asCallableMember(member));
}
template <class T>
void lv_forMarked(multilistview *list, kt_same_t<T> *object, void (T::*member)(callable *data, void *))
{
    kt_detail::rowDataAsCallable pass(kt_detail::asCallable(object), kt_detail::asCallableMember(member));
    lv_forMarked(list, &pass, static_cast<void (callable::*)(void *, void *)>(&kt_detail::rowDataAsCallable::take));
}

#endif
