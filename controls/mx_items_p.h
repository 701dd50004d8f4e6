/* What the radio groups of labelled toggles share: one toggle built per
 * label of a null-terminated list, handed to mxgadget as its item list, and
 * destroyed again when the group is freed. */
#ifndef KETREL_CONTROLS_MX_ITEMS_P_H
#define KETREL_CONTROLS_MX_ITEMS_P_H

#include <ketrel/selgadget.h>

#include <memory>
#include <vector>

template <class Toggle>
struct labelleditems {
    int count = 0;
    const char *const *labels = nullptr;        // the caller's
    std::unique_ptr<Toggle[]> buttons;          // destroyed last to first
    std::vector<selgadget *> itemlist;          // null-terminated

    // Builds the toggles in `fontsource`'s font and returns the item list.
    selgadget **build(gadget *fontsource, const char *const *list)
    {
        int n = 0;
        while (list && list[n])
            n++;
        labels = list;
        count = n;
        buttons = std::make_unique<Toggle[]>(static_cast<size_t>(n));
        itemlist.assign(static_cast<size_t>(n) + 1, nullptr);
        for (int k = 0; k < n; k++) {
            Toggle &t = buttons[static_cast<size_t>(k)];
            t.Text(list[k]);
            t.CopyFont(fontsource);
            itemlist[static_cast<size_t>(k)] = &t;
        }
        return itemlist.data();
    }

    void release()
    {
        if (count > 0) {
            itemlist.clear();
            buttons.reset();
            count = 0;
        }
    }
};

#endif
