/* message: a value link that keeps several gadgets showing one value.  When
 * a linked gadget's handler asks for it, the dispatcher calls Msg, which
 * reads the value from that gadget and writes it into every other one; the
 * application can also Set a value into all of them or Get it.  Reading,
 * writing and converting go through the adapters of message_tools.h, which
 * the link owns once they are handed to Add.
 *
 * A value travels one way only, from the gadget whose handler asked to the
 * others; writing it into a gadget never starts another propagation.  So a
 * linked gadget that limits the value (a slider's or scroll bar's range, an
 * input's maximum number of characters) shows its own limited value while
 * the gadget it came from keeps the value as given, and nothing passes the
 * limited value back.  Give linked gadgets the same range, or the same
 * maximum, so that they show one value. */
#ifndef KETREL_MESSAGE_H
#define KETREL_MESSAGE_H

#include "kt_export.h"

#include "dlist.h"
#include "message_tools.h"

class gadget;

// Why message::Msg is called: what the linked gadget's handler did.
constexpr int MSG_ACTIVATED = 1;    // GActivate or GMouseMove asked for it
constexpr int MSG_SELECTED = 2;     // GSelected or GClipHandler asked for it

class KT_API message {
public:
    message();
    virtual ~message();
    message(const message &) = delete;
    message &operator=(const message &) = delete;

    // Appends a record for g and makes this link g's value link.  Any of the
    // adapters may be 0; so may g, for a record whose adapters reach an
    // object that is not a gadget.
    void Add(gadget *g, msg_get *get, msg_conv *getconv, msg_set *set, msg_conv *setconv);
    void Add(gadget &g, msg_get *get, msg_conv *getconv, msg_set *set, msg_conv *setconv);
    // Takes g's first record out and destroys its adapters.
    void Remove(gadget *g);
    void Remove(gadget &g);

    // Propagates g's value to the other gadgets; why (MSG_ACTIVATED,
    // MSG_SELECTED) is not used.
    virtual void Msg(gadget *g, int why);

    void Set(void *value);
    void Set(int value);
    // The text is handed to the writers, which must not change it.
    void Set(const char *text);
    void *Get();

private:
    dlist records;
};

#endif
