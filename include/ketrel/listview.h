/* listview: the one-column text list, a multilistview whose one column is
 * selectable and holds the rows' names, with an optional draw hook. */
#ifndef KETREL_LISTVIEW_H
#define KETREL_LISTVIEW_H

#include "kt_export.h"

#include "multilistview.h"

class KT_API listview : public multilistview {
public:
    listview();
    ~listview() override;

    using multilistview::AddAtBegin;
    using multilistview::AddAtEnd;
    using multilistview::AddBefore;
    using multilistview::Replace;

    void AddAtBegin(const char *text);
    void AddAtBegin(const char *text, void *data);
    void AddAtEnd(const char *text);
    void AddAtEnd(const char *text, void *data);
    void AddBefore(int row, const char *text);
    void AddBefore(int row, const char *text, void *data);
    void Replace(int row, const char *text);

    // The column's draw hook: a plain function, or a member of `object`.
    void SetHook(lv_hookfunction hook, void *data);
    void SetHook(callable *object, lv_hookmember member, void *data);
    void SetHook(callable *object, lv_hookpairmember member, void *data);
    template <class T> void SetHook(kt_same_t<T> *object, int (T::*member)(hook_data *), void *data)
    {
        SetHook(kt_detail::asCallable(object), kt_detail::asCallableMember(member), data);
    }
    template <class T> void SetHook(kt_same_t<T> *object, int (T::*member)(callable *, hook_data *), void *data)
    {
        SetHook(kt_detail::asCallable(object), kt_detail::asCallableMember(member), data);
    }
};

#endif
