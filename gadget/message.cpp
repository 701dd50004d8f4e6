/* message: the value link.  A list of records, each a gadget with its reader,
 * writer and their converters (message_tools.cpp); the dispatcher calls Msg
 * when a linked gadget's handler asks for it.  Every link is registered
 * while it lives, so that a deleted gadget leaves all links it was in. */
#include <ketrel/message.h>

#include <ketrel/gadget.h>
#include "gadget/gadget_p.h"
#include "gadget/message_p.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct linkrecord : node {
    gadget *g = nullptr;
    std::unique_ptr<msg_get> get;
    std::unique_ptr<msg_conv> getconv;
    std::unique_ptr<msg_set> set;
    std::unique_ptr<msg_conv> setconv;
};

linkrecord *first(dlist &list)
{
    return list.head->next ? static_cast<linkrecord *>(list.head) : nullptr;
}

linkrecord *following(linkrecord *r)
{
    return r->next->next ? static_cast<linkrecord *>(r->next) : nullptr;
}

// The record lists of all links alive.
std::vector<dlist *> &liveLinks()
{
    static std::vector<dlist *> links;
    return links;
}

// The record's value through its reader's converter; 0 for no value.
void *readRecord(linkrecord *r)
{
    void *value = r->get->get();
    if (value && r->getconv)
        value = r->getconv->conv(value);
    return value;
}

void writeRecord(linkrecord *r, void *value)
{
    if (r->setconv)
        value = r->setconv->conv(value);
    if (value)
        r->set->set(value);
}

// Clears g's value link when it is this one: a gadget added to a second link
// since keeps that one.
void unlinkGadget(gadget *g, message *link)
{
    if (g && pgadget::of(g)->valueLink() == link)
        g->MessageHandler(nullptr);
}

}  // namespace

message::message() { liveLinks().push_back(&records); }

message::~message()
{
    auto &links = liveLinks();
    links.erase(std::find(links.begin(), links.end(), &records));
    while (node *n = records.RemHead()) {
        linkrecord *r = static_cast<linkrecord *>(n);
        unlinkGadget(r->g, this);
        delete r;
    }
}

void message::Add(gadget *g, msg_get *get, msg_conv *getconv, msg_set *set, msg_conv *setconv)
{
    linkrecord *r = new linkrecord;
    r->g = g;
    r->get.reset(get);
    r->getconv.reset(getconv);
    r->set.reset(set);
    r->setconv.reset(setconv);
    records.AddTail(r);
    if (g)
        g->MessageHandler(this);
}

void message::Add(gadget &g, msg_get *get, msg_conv *getconv, msg_set *set, msg_conv *setconv)
{
    Add(&g, get, getconv, set, setconv);
}

void message::Remove(gadget *g)
{
    for (linkrecord *r = first(records); r; r = following(r)) {
        if (r->g == g) {
            records.Remove(r);
            unlinkGadget(g, this);
            delete r;
            return;
        }
    }
}

void message::Remove(gadget &g) { Remove(&g); }

void message::Msg(gadget *g, int)
{
    linkrecord *source = first(records);
    while (source && !(source->g == g && source->get))
        source = following(source);
    void *value = source ? readRecord(source) : nullptr;
    if (!value)
        return;
    for (linkrecord *r = first(records); r; r = following(r)) {
        if (r->g != g && r->set)
            writeRecord(r, value);
    }
}

void message::Set(void *value)
{
    if (!value)
        return;
    for (linkrecord *r = first(records); r; r = following(r)) {
        if (r->set)
            writeRecord(r, value);
    }
}

void message::Set(int value) { Set(static_cast<void *>(&value)); }

void message::Set(const char *text) { Set(static_cast<void *>(const_cast<char *>(text))); }

void *message::Get()
{
    for (linkrecord *r = first(records); r; r = following(r)) {
        if (r->get)
            return readRecord(r);
    }
    return nullptr;
}

namespace kt_internal {

void forgetValueLinks(gadget *g)
{
    for (dlist *list : liveLinks()) {
        linkrecord *r = first(*list);
        while (r) {
            linkrecord *next = following(r);
            if (r->g == g) {
                list->Remove(r);
                delete r;
            }
            r = next;
        }
    }
}

}  // namespace kt_internal
