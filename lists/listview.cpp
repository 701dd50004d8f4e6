/* The one-column list: the multi-column list with one selectable name
 * column, text operations that take a single text, and its draw hook. */
#include <ketrel/listview.h>

#include "lists/multilistview_p.h"

listview::listview()
{
    Name("listview");
    column_spec spec;
    spec.flags = LV_WEIGHT | LV_SELECTABLE | LV_NAME;
    spec.weight = 100;
    Columns(1, &spec);
}

listview::~listview() = default;

void listview::AddAtBegin(const char *text) { AddAtBegin(text, nullptr); }
void listview::AddAtEnd(const char *text) { AddAtEnd(text, nullptr); }
void listview::AddBefore(int row, const char *text) { AddBefore(row, text, nullptr); }

void listview::AddAtBegin(const char *text, void *data)
{
    const char *texts[] = {text};
    multilistview::AddAtBegin(texts, data);
}

void listview::AddAtEnd(const char *text, void *data)
{
    const char *texts[] = {text};
    multilistview::AddAtEnd(texts, data);
}

void listview::AddBefore(int row, const char *text, void *data)
{
    const char *texts[] = {text};
    multilistview::AddBefore(row, texts, data);
}

void listview::Replace(int row, const char *text)
{
    const char *texts[] = {text};
    multilistview::Replace(row, texts);
}

void listview::SetHook(lv_hookfunction hook, void *data)
{
    column_spec spec;
    spec.flags = LV_HOOK;
    spec.hookfunction = hook;
    spec.hookdata = data;
    ColumnConfigure(1, &spec);
}

void listview::SetHook(callable *object, lv_hookmember member, void *data)
{
    column_spec spec;
    spec.flags = LV_HOOK;
    spec.hookobject = object;
    spec.hookmember = member;
    spec.hookdata = data;
    ColumnConfigure(1, &spec);
}

// A column_spec holds only the other member form, so the column is given
// this one directly, and a shown list draws it at once as ColumnConfigure
// does.
void listview::SetHook(callable *object, lv_hookpairmember member, void *data)
{
    pmultilistview::of(this)->setHook(0, object, nullptr, member, nullptr, data);
    pmultilistview::of(this)->redrawFields();
}
