/* The multi-column list's model: construction, the column records and their
 * width, the rows (one piece of the list's row store each, texts copied
 * behind the record) and
 * the free functions that act on the marked rows.  Every change of the rows
 * ends in rowsChanged(), which puts the view right (multilistview_draw.cpp)
 * when the list has windows. */
#include <ketrel/multilistview.h>
#include "multilistview_p.h"

#include <ketrel/callable.h>
#include "core/bounds_internal.h"
#include "core/dlist_internal.h"
#include <ketrel/eprintf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

/* ---- the column width ---- */

namespace kt_internal {

namespace {

// a * b / c without overflow, for weights and widths of any size: no
// column is wider than a million pixels, so sums of them still fit.
int scaled(int a, int b, int c)
{
    const long long limit = 1000000;
    return static_cast<int>(std::clamp(static_cast<long long>(a) * b / c, -limit, limit));
}

}  // namespace

int columnSize(const std::vector<ColumnShape> &columns, int c, const ListGeometry &g, bool suppressLast)
{
    const ColumnShape &col = columns[c];
    const int n = static_cast<int>(columns.size());
    const int W = g.W, b = g.b, S = g.S, p = g.p;
    const int A = W - S - 2 * b - 4;
    const int smallest = 2 * b + 4;
    int s;
    bool atLeastOne = false;
    if (col.userwidth >= 0) {
        s = col.userwidth ? col.userwidth : smallest;
    } else if (col.flags & LV_CONTENTWIDTH) {
        s = col.contentwidth + ((col.flags & LV_RESIZABLE) ? 6 : 0);
        if (col.flags & LV_WIDTH) {
            s = std::min(s, scaled(p, col.width, 10));
        } else if (col.flags & LV_WEIGHT) {
            int bound = scaled(A, col.weight, 100);
            s = std::min(s, bound < 1 ? smallest : bound);
        }
        s = std::min(s, W - S - 2 * b - (n + 4));
        atLeastOne = true;
    } else if (col.flags & LV_WIDTH) {
        s = scaled(p, col.width, 10);
        atLeastOne = true;
    } else if (col.flags & LV_WEIGHT) {
        int rest = W;
        for (int i = 0; i < n; ++i)
            if (columns[i].flags & (LV_WIDTH | LV_CONTENTWIDTH))
                rest -= columnSize(columns, i, g, true);
        if (rest < 1) {
            s = smallest;
        } else {
            s = scaled(rest - S - 2 * b - 4, col.weight, 100);
            if (s <= 0)
                s = smallest;
        }
    } else {
        s = A * (100 / n) / 100;
        if (s <= 0)
            s = smallest;
    }
    if (atLeastOne)
        s = std::max(s, 1);
    if (col.flags & LV_RESIZABLE)
        s = std::max(s - 6, 1);
    if (!suppressLast) {
        const int edge = W - S - b - 2 * n;
        if (col.x + s > edge)
            s = std::max(edge - col.x, 1);
    }
    return s;
}

}  // namespace kt_internal

/* ---- the private part ---- */

pmultilistview::pmultilistview(multilistview *o) : owner(o) {}

pmultilistview::~pmultilistview() = default;

// One piece: the record, n text pointers, then the texts with their NULs.
// Every field is written once, straight into the piece.
lvnode *pmultilistview::buildRow(const char *const *texts, int n, int namecolumn, void *data)
{
    // Each text is measured once: the lengths of the first columns are
    // kept for the copy.
    constexpr int kKept = 16;
    size_t lengths[kKept];
    size_t bytes = sizeof(lvnode) + sizeof(char *) * static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) {
        const size_t len = (texts && texts[i] ? strlen(texts[i]) : 0) + 1;
        if (i < kKept)
            lengths[i] = len;
        bytes += len;
    }
    void *block = store.take(bytes);
    if (!block)
        return nullptr;
    char **copies = reinterpret_cast<char **>(static_cast<char *>(block) + sizeof(lvnode));
    char *at = reinterpret_cast<char *>(copies + n);
    for (int i = 0; i < n; ++i) {
        const char *t = texts && texts[i] ? texts[i] : "";
        const size_t len = i < kKept ? lengths[i] : strlen(t) + 1;
        memcpy(at, t, len);
        copies[i] = at;
        at += len;
    }
    lvnode *row = new (block) lvnode;
    row->marked = 0;
    row->locked = 0;
    row->data = data;
    row->ntexts = n;
    row->texts = copies;
    row->name = namecolumn >= 0 && namecolumn < n ? copies[namecolumn] : nullptr;
    return row;
}

// Walked to from the nearest row whose number is known: the first, the
// last, the list's cursor, the top row or the selected row.  The cursor
// stays on it, so that changes near each other find their rows at once.
lvnode *pmultilistview::row(int nr)
{
    node *n = kt_internal::nodeAt(rows, nr, {{topnode, top}, {selnode, selected}});
    if (n) {
        rows.cursor = n;
        rows.cursorpos = nr;
    }
    return static_cast<lvnode *>(n);
}

int pmultilistview::numberOf(lvnode *n)
{
    if (!n)
        return 0;
    const int nr = kt_internal::positionOf(rows, n, {{topnode, top}, {selnode, selected}});
    rows.cursor = n;
    rows.cursorpos = nr;
    return nr;
}

void pmultilistview::insertRow(lvnode *n, lvnode *before)
{
    if (before)
        rows.Insert(n, before);
    else
        rows.AddTail(n);
}

// n takes old's place in the list with its marks, and every pointer the
// list keeps to old; old is freed.
void pmultilistview::takePlace(lvnode *old, lvnode *n)
{
    n->marked = old->marked;
    n->locked = old->locked;
    rows.Insert(n, old);
    rows.Remove(old);
    if (selnode == old)
        selnode = n;
    if (reportednode == old)
        reportednode = n;
    if (topnode == old)
        topnode = n;
    freeRow(old);
}

// Every mark is set or cleared here, so that a walk over the marked rows
// notices a row marked while it runs.
void pmultilistview::setMark(lvnode *n, bool on)
{
    if (on && !n->marked)
        ++marksset;
    n->marked = on ? -1 : 0;
}

// The list's own pointers let go of a row that leaves the list; the view
// re-finds its top row afterwards (refindNodes).
void pmultilistview::unlinkRow(lvnode *n)
{
    rows.Remove(n);
    if (n == selnode) {
        selnode = nullptr;
        selected = 0;
    }
    if (n == reportednode) {
        reportednode = nullptr;
        reported = 0;
    }
    if (n == topnode)
        topnode = nullptr;
}

// The data pointer goes with the row: a leak checker that scans the
// store's blocks then finds no pointer a removed row held.
void pmultilistview::freeRow(lvnode *n)
{
    n->data = nullptr;
    n->~lvnode();
    store.give(n);
}

/* ---- construction and columns ---- */

multilistview::multilistview() : Ddraw(this), multilistview_private(new (std::nothrow) pmultilistview(this))
{
    pmultilistview *p = multilistview_private;
    if (!p)
        outOfMemory("multilistview");
    BorderSize(2);
    KeyBorder();
    Name("multilistview");
    p->bar.ParentClass(this);
    p->bar.drawflags |= 1;
    column_spec spec;
    spec.flags = LV_WEIGHT;
    spec.weight = 100;
    Columns(1, &spec);
}

multilistview::~multilistview()
{
    if (gg_win())
        Free();
    RemoveAll();
    delete multilistview_private;
}

void multilistview::Columns(int count, column_spec *specs)
{
    pmultilistview *p = multilistview_private;
    if (count <= 0)
        return;
    p->columncount = count;
    ++p->columnset;
    // The old columns go with their windows; but a draw hook may replace
    // them while a field of theirs is still handling the event that draws
    // it: those records then stay, without their windows, until the columns
    // are next replaced outside a draw.
    if (p->drawing) {
        for (auto &col : p->columns) {
            col->titlegadget.Free();
            col->scalebutton.Free();
            col->field.Free();
            p->retired.push_back(std::move(col));
        }
    } else {
        p->retired.clear();
    }
    p->columns.clear();
    p->state &= ~pmultilistview::kNameColumn;
    p->state2 &= ~pmultilistview::kTitles;
    p->namecolumn = -1;
    for (int i = 1; i <= count; ++i) {
        p->columns.push_back(std::make_unique<mlvcolumn>());
        mlvcolumn &col = *p->columns.back();
        char name[32];
        snprintf(name, sizeof name, "listfield_%d", i);
        col.field.ParentClass(this);
        col.field.Name(name);
        snprintf(name, sizeof name, "listscalebutton_%d", i);
        col.scalebutton.ParentClass(this);
        col.scalebutton.Name(name);
        snprintf(name, sizeof name, "listtitle_%d", i);
        col.titlegadget.ParentClass(this);
        col.titlegadget.Name(name);
    }
    // Every new record is there before the first is configured, and the
    // columns are laid out (and a shown list's windows made) once, after
    // the last: a layout walks all of them.
    p->configuring = true;
    for (int i = 1; i <= count; ++i)
        ColumnConfigure(i, &specs[i - 1]);
    p->configuring = false;
    if (gg_win())
        p->showColumns();
}

void pmultilistview::setHook(int c, callable *object, lv_hookmember member, lv_hookpairmember pair,
                             lv_hookfunction function, void *data)
{
    mlvcolumn &col = *columns[c];
    col.hookobject = object;
    col.hookmember = member;
    col.hookpair = pair;
    col.hookfunction = function;
    col.hookdata = data;
    if (object ? member || pair : function != nullptr)
        col.shape.flags |= LV_HOOK;
    else
        col.shape.flags &= ~LV_HOOK;
}

// A member of the form with a callable first gets the record there as well,
// where it is the hook's first argument.
int pmultilistview::callHook(const mlvcolumn &col, hook_data *h)
{
    if (!col.hookobject)
        return col.hookfunction(h);
    if (col.hookpair)
        return (col.hookobject->*col.hookpair)(static_cast<callable *>(static_cast<void *>(h)), h);
    return (col.hookobject->*col.hookmember)(h);
}

void multilistview::ColumnConfigure(int column, column_spec *spec)
{
    pmultilistview *p = multilistview_private;
    if (column < 1 || column > static_cast<int>(p->columns.size()) || !spec)
        return;
    mlvcolumn &col = *p->columns[column - 1];
    kt_internal::ColumnShape &s = col.shape;
    const int f = spec->flags;
    const bool shown = gg_win() && !p->configuring;
    s.contentwidth = 1;
    if (f & LV_WEIGHT) {
        s.weight = spec->weight;
        s.flags = (s.flags | LV_WEIGHT) & ~LV_WIDTH;
        if (shown)
            Resize(gg_width(), gg_height());
    }
    if (f & LV_WIDTH) {
        s.width = spec->width;
        s.flags = (s.flags | LV_WIDTH) & ~LV_WEIGHT;
        if (shown)
            Resize(gg_width(), gg_height());
    }
    if (f & LV_SELECTABLE)
        s.flags = (s.flags | LV_SELECTABLE) & ~LV_NOTSELECTABLE;
    if (f & LV_NOTSELECTABLE)
        s.flags = (s.flags | LV_NOTSELECTABLE) & ~LV_SELECTABLE;
    if (f & LV_NAME) {
        s.flags |= LV_NAME;
        p->state |= pmultilistview::kNameColumn;
        // The first column so named names the rows.
        if (p->namecolumn < 0 || column - 1 < p->namecolumn)
            p->namecolumn = column - 1;
    }
    if (f & LV_HOOK)
        p->setHook(column - 1, spec->hookobject, spec->hookmember, nullptr, spec->hookfunction, spec->hookdata);
    if (f & LV_ALIGNMENT) {
        s.flags |= LV_ALIGNMENT;
        col.alignment = spec->alignment;
    }
    if (f & LV_TITLE) {
        s.flags |= LV_TITLE;
        col.title = spec->title;
        p->state2 |= pmultilistview::kTitles;
        col.titlegadget.Text(spec->title);
    }
    const bool last = column == p->columncount;
    if (!last)
        s.flags |= f & (LV_RESIZABLE | LV_CONTENTWIDTH);
    // A shown list shows the column as it is now configured: a title or a
    // scale button it did not have gets its window.
    if (shown)
        p->showColumns();
}

void multilistview::Spacing(int pixels)
{
    multilistview_private->spacing = std::max(kt_internal::boundedArgument(pixels), 0);
}

/* ---- rows ---- */

void multilistview::AddAtBegin(const char *const *texts) { AddAtBegin(texts, nullptr); }
void multilistview::AddAtEnd(const char *const *texts) { AddAtEnd(texts, nullptr); }
void multilistview::AddBefore(int row, const char *const *texts) { AddBefore(row, texts, nullptr); }

void multilistview::AddAtBegin(const char *const *texts, void *data) { AddBefore(1, texts, data); }

void multilistview::AddAtEnd(const char *const *texts, void *data) { AddBefore(0, texts, data); }

void multilistview::AddBefore(int row, const char *const *texts, void *data)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->buildRow(texts, p->columncount, p->namecolumn, data);
    if (!n)
        return;
    // A row past the last (or none) appends: no row to look for.
    lvnode *before = row >= 1 && row <= p->rows.count ? p->row(row) : nullptr;
    p->insertRow(n, before);
    const int at = before ? row : p->rows.count;
    p->rowsChanged(at, at, 1);
}

void multilistview::Replace(int row, const char *const *texts)
{
    pmultilistview *p = multilistview_private;
    lvnode *old = p->row(row);
    if (!old)
        return;
    // The new texts may point into the old block: copy before freeing it.
    lvnode *n = p->buildRow(texts, p->columncount, p->namecolumn, old->data);
    if (!n)
        return;
    p->takePlace(old, n);
    ++p->generation;
    p->drawRow(row);
}

void multilistview::Replace(int row, int column, const char *text)
{
    pmultilistview *p = multilistview_private;
    lvnode *old = p->row(row);
    if (!old || column < 0 || column >= p->columncount)
        return;
    // A local array: the row itself changes only once the copy succeeded.
    std::vector<const char *> texts(p->columncount, "");
    for (int i = 0; i < p->columncount && i < old->ntexts; ++i)
        texts[i] = old->texts[i];
    texts[column] = text;
    Replace(row, texts.data());
}

void multilistview::Remove(int row) { Remove(row, row); }

void multilistview::Remove(int from, int to)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(from);
    if (!n || to < from)
        return;
    int removed = 0;
    for (int nr = from; nr <= to && n; ++nr, ++removed) {
        lvnode *next = n->next && n->next->next ? static_cast<lvnode *>(n->next) : nullptr;
        p->unlinkRow(n);
        p->freeRow(n);
        n = next;
    }
    // Content-following columns measure their texts again: every shown row
    // is drawn, so that they shrink to what is left.
    bool following = false;
    for (auto &col : p->columns) {
        col->shape.contentwidth = 1;
        following |= (col->shape.flags & LV_CONTENTWIDTH) != 0;
    }
    p->rowsChanged(following ? 1 : from, from + removed, -removed);
}

void multilistview::RemoveAll()
{
    pmultilistview *p = multilistview_private;
    bool had = !p->rows.IsEmpty();
    // Every row lives in the store and has nothing to destroy: the store
    // gives all of them back at once, and the list is made empty anew
    // instead of unlinking the rows one by one.
    static_assert(std::is_trivially_destructible<lvnode>::value, "rows are given back without a walk");
    p->store.releaseAll();
    p->rows.~dlist();
    new (&p->rows) dlist;
    p->topnode = p->selnode = p->reportednode = nullptr;
    p->selected = p->reported = 0;
    for (auto &col : p->columns)
        col->shape.contentwidth = 1;
    if (had)
        p->rowsChanged(1, 1, 0);
}

void multilistview::MoveLine(int from, int to)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(from);
    if (!n)
        return;
    // While it is out of the list the row is no place to start a walk from;
    // the top row keeps its number and takes the row found there.
    const bool selected = p->selnode == n, reported = p->reportednode == n;
    int topnow = p->top;
    if (p->topnode == n)
        p->topnode = nullptr;
    if (selected)
        p->selnode = nullptr;
    if (reported)
        p->reportednode = nullptr;
    p->rows.Remove(n);
    p->shift(from + 1, -1);
    if (topnow > from)
        --topnow;
    const int keep = p->top;
    p->top = topnow;
    lvnode *before = p->row(to);
    p->insertRow(n, before);
    const int at = before ? to : kt_internal::nodeCount(p->rows);
    p->shift(at, 1);
    if (topnow >= at)
        ++topnow;
    p->top = keep;
    if (selected) {
        p->selnode = n;
        p->selected = at;
    }
    if (reported) {
        p->reportednode = n;
        p->reported = at;
    }
    p->keepTop(topnow);
    p->showChange(std::min(from, at));
}

int multilistview::Count() { return kt_internal::nodeCount(multilistview_private->rows); }

void *multilistview::GetData(int row)
{
    lvnode *n = multilistview_private->row(row);
    return n ? n->data : nullptr;
}

void multilistview::ChangeData(int row, void *data)
{
    if (lvnode *n = multilistview_private->row(row))
        n->data = data;
}

void multilistview::LockItem(int row)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(row);
    if (!n || n->locked)
        return;
    n->locked = 1;
    if (n == p->selnode) {
        p->selnode = nullptr;
        p->selected = 0;
    }
    p->drawRow(row);
}

void multilistview::UnlockItem(int row)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(row);
    if (!n || !n->locked)
        return;
    n->locked = 0;
    p->drawRow(row);
}

void multilistview::MarkItem(int row)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(row);
    if (!n || n->marked)
        return;
    p->setMark(n, true);
    p->drawRow(row);
}

void multilistview::UnmarkItem(int row)
{
    pmultilistview *p = multilistview_private;
    lvnode *n = p->row(row);
    if (!n || !n->marked)
        return;
    p->setMark(n, false);
    p->drawRow(row);
}

int multilistview::IsMarked(int row)
{
    lvnode *n = multilistview_private->row(row);
    return n ? n->marked : 0;
}

int multilistview::FindNextMarked(int row)
{
    pmultilistview *p = multilistview_private;
    node *n;
    if (row == 0) {
        n = p->rows.head;
    } else {
        node *at = p->row(row);
        if (!at)
            return 0;
        n = at->next;
    }
    int nr = row + 1;
    for (; n->next; n = n->next, ++nr, ++kt_internal::walkSteps)
        if (static_cast<lvnode *>(n)->marked)
            return nr;
    return 0;
}

/* ---- rows rebuilt from a model ---- */

namespace {

lvnode *realOrNull(node *n) { return n && n->next ? static_cast<lvnode *>(n) : nullptr; }

}  // namespace

rowSync::rowSync(multilistview *list) : rowSync(list, realOrNull(pmultilistview::of(list)->rows.head), nullptr)
{
    nr = 1;
}

rowSync::rowSync(multilistview *list, lvnode *first, lvnode *end) : p(pmultilistview::of(list)), at(first), end(end)
{
    if (at == end)
        at = nullptr;
    selection.data = p->selnode ? p->selnode->data : nullptr;
    reported.data = p->reportednode ? p->reportednode->data : nullptr;
}

// The number of the row the next put() compares with, found once the
// range changes at all.
int rowSync::number()
{
    if (nr == 0)
        nr = at ? p->numberOf(at) : end ? p->numberOf(end) : kt_internal::nodeCount(p->rows) + 1;
    return nr;
}

lvnode *rowSync::put(const char *const *texts, void *data, bool renew)
{
    if (done)
        return nullptr;
    ++kt_internal::walkSteps;
    if (at && at->data == data && !renew) {
        lvnode *kept = at;
        next();
        return kept;
    }
    lvnode *n = p->buildRow(texts, p->columncount, p->namecolumn, data);
    if (!n) {
        // Out of memory: the old row stays as it is and is passed over.
        if (at)
            next();
        return nullptr;
    }
    if (!firstChanged)
        firstChanged = number();
    if (at) {
        lvnode *following = realOrNull(at->next);
        const bool other = at->data != data;
        if (other)
            letGo(at);
        p->takePlace(at, n);
        if (other) {
            // An old row further on may still show this data.
            built.push_back(n);
            take(n);
        }
        at = following == end ? nullptr : following;
    } else {
        p->insertRow(n, end);
        ++added;
        take(n);
    }
    follow(n, nr++);
    return n;
}

// The old row's place now shows other data: the selection, the reported
// row, its mark and its lock do not stay there.
void rowSync::letGo(lvnode *old)
{
    if (p->selnode == old) {
        p->selnode = nullptr;
        p->selected = 0;
    }
    if (p->reportednode == old) {
        p->reportednode = nullptr;
        p->reported = 0;
    }
    handOn(old);
    old->marked = 0;
    old->locked = 0;
}

// The mark and lock of an old row that leaves its place go to the row the
// pass built for its data, or wait for one.
void rowSync::handOn(lvnode *old)
{
    if (!old->marked && !old->locked)
        return;
    const RowState state{old->marked != 0, old->locked != 0};
    if (lvnode *n = builtFor(old->data))
        give(n, state);
    else
        loose[old->data] = state;
}

// The row the pass built for data so far, or null.  The rows are indexed
// once each, and only when a marked or locked row asks.
lvnode *rowSync::builtFor(void *data)
{
    for (; indexed < built.size(); ++indexed)
        builtIndex[built[indexed]->data] = built[indexed];
    auto it = builtIndex.find(data);
    return it != builtIndex.end() ? it->second : nullptr;
}

// n was built for data that no old row in its place showed: it starts
// with the mark and lock that data's row was let go of with, if any.
void rowSync::take(lvnode *n)
{
    if (loose.empty())
        return;
    auto it = loose.find(n->data);
    if (it == loose.end())
        return;
    give(n, it->second);
    loose.erase(it);
}

void rowSync::give(lvnode *n, RowState state)
{
    if (state.marked)
        p->setMark(n, true);
    if (state.locked)
        n->locked = 1;
}

// n, at number `at`, was built for its data.
void rowSync::follow(lvnode *n, int at)
{
    for (Follower *f : {&selection, &reported})
        if (f->data && f->data == n->data) {
            f->row = n;
            f->nr = at;
        }
}

// A row the pass let go of goes to the row that got its data; a locked row
// is never selected.
void rowSync::settle(const Follower &f, lvnode *&kept, int &keptnr)
{
    if (!kept && f.row && !f.row->locked) {
        kept = f.row;
        keptnr = f.nr;
    }
}

void rowSync::next()
{
    lvnode *following = realOrNull(at->next);
    at = following == end ? nullptr : following;
    if (nr)
        ++nr;
}

void rowSync::finish()
{
    if (done)
        return;
    done = true;
    int removed = 0;
    if (at && !firstChanged)
        firstChanged = number();
    while (at) {
        ++kt_internal::walkSteps;
        lvnode *following = realOrNull(at->next);
        handOn(at);
        p->unlinkRow(at);
        p->freeRow(at);
        at = following == end ? nullptr : following;
        ++removed;
    }
    if (!firstChanged)
        return;
    bool following = false;
    if (removed)
        for (auto &col : p->columns) {
            col->shape.contentwidth = 1;
            following |= (col->shape.flags & LV_CONTENTWIDTH) != 0;
        }
    // The rows passed kept their numbers; those after the range moved, from
    // where the first of them was before the change.  The rows that took
    // the selection and the reported row are in the range, already
    // numbered.
    p->renumber(nr - added + removed, added - removed);
    settle(selection, p->selnode, p->selected);
    settle(reported, p->reportednode, p->reported);
    p->showChange(following ? 1 : firstChanged);
}

/* ---- the free functions on the marked rows ---- */

void lv_moveUp(multilistview *list)
{
    int r = list->FindNextMarked(0);
    if (!r) {
        int s = list->Selected();
        if (s > 1)
            list->MoveLine(s, s - 1);
        return;
    }
    if (r <= 1)
        return;
    for (; r; r = list->FindNextMarked(r))
        list->MoveLine(r, r - 1);
}

void lv_moveDown(multilistview *list)
{
    const int count = list->Count();
    if (!list->FindNextMarked(0)) {
        int s = list->Selected();
        if (s >= 1 && s < count)
            list->MoveLine(s, s + 1);
        return;
    }
    if (list->IsMarked(count))
        return;
    for (int r = count; r >= 1; --r)
        if (list->IsMarked(r))
            list->MoveLine(r, r + 1);
}

namespace {

// Hands data to the function form or the member form of the callbacks.
struct RowCallback {
    void (*function)(void *) = nullptr;
    callable *object = nullptr;
    void (callable::*member)(void *, void *) = nullptr;

    void operator()(void *data) const
    {
        if (object && member)
            (object->*member)(data, nullptr);
        else if (!object && function)
            function(data);
    }
};

// Each marked row in turn is the first marked row left.  No row before it
// is marked, so the search for the next goes on from where it was; only
// when the callback changed the rows or marked one does it start again
// from the first row.
void removeRows(multilistview *list, const RowCallback &call)
{
    pmultilistview *p = pmultilistview::of(list);
    if (!list->FindNextMarked(0)) {
        int s = list->Selected();
        void *data = list->GetData(s);
        list->Remove(s);
        call(data);
    }
    int from = 0;
    while (int r = list->FindNextMarked(from)) {
        void *data = list->GetData(r);
        list->Remove(r);
        const unsigned rowsBefore = p->generation, marksBefore = p->marksset;
        call(data);
        from = p->generation == rowsBefore && p->marksset == marksBefore ? r - 1 : 0;
    }
}

void forMarked(multilistview *list, const RowCallback &call)
{
    if (!list->FindNextMarked(0))
        call(list->GetData(list->Selected()));
    for (int r = list->FindNextMarked(0); r; r = list->FindNextMarked(r))
        call(list->GetData(r));
}

}  // namespace

void lv_remove(multilistview *list, void *, void (*function)(void *))
{
    RowCallback call;
    call.function = function;
    removeRows(list, call);
}

void lv_remove(multilistview *list, callable *object, void (callable::*member)(void *, void *))
{
    RowCallback call;
    call.object = object;
    call.member = member;
    removeRows(list, call);
}

void lv_forMarked(multilistview *list, void *, void (*function)(void *))
{
    RowCallback call;
    call.function = function;
    forMarked(list, call);
}

void lv_forMarked(multilistview *list, callable *object, void (callable::*member)(void *, void *))
{
    RowCallback call;
    call.object = object;
    call.member = member;
    forMarked(list, call);
}
