/* Deletion on the loop's next pass.  A self-pipe watched by the loop
 * (gadget_loop.cpp's descriptor watches) carries the wake-up: a byte
 * written when an object is handed over makes the next select() return,
 * and the watch's handler deletes what is waiting. */
#include "dialogs/deferred_delete_p.h"

#include <ketrel/object.h>
#include <ketrel/callable.h>
#include <ketrel/gadget.h>

#include "core/object_internal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

class deleter : public callable {
public:
    std::vector<Ketrel *> waiting;
    int pipefd[2] = {-1, -1};

    bool watching()
    {
        if (pipefd[0] >= 0)
            return true;
        if (pipe2(pipefd, O_CLOEXEC | O_NONBLOCK) != 0) {
            pipefd[0] = pipefd[1] = -1;
            return false;
        }
        gadget::AddReadFD(pipefd[0], this, static_cast<void (callable::*)(int)>(&deleter::readable));
        return true;
    }

    void readable(int fd)
    {
        char drained[64];
        while (read(fd, drained, sizeof drained) > 0)
            ;
        deleteAll();
    }

    // A destructor may hand over or forget further objects: the list is
    // taken over before anything is deleted.
    void deleteAll()
    {
        while (!waiting.empty()) {
            std::vector<Ketrel *> now;
            now.swap(waiting);
            for (Ketrel *obj : now)
                if (kt_internal::isRegistered(obj))
                    delete obj;
        }
    }
};

deleter &theDeleter()
{
    static deleter *d = new deleter;
    return *d;
}

}  // namespace

void kt_internal::deleteSoon(Ketrel *obj)
{
    deleter &d = theDeleter();
    if (!obj || std::find(d.waiting.begin(), d.waiting.end(), obj) != d.waiting.end())
        return;
    d.waiting.push_back(obj);
    // Without a pipe the object waits for the next deleteSoon or
    // deletePendingNow; it is never deleted under a running callback.
    if (d.watching()) {
        const char wake = 1;
        ssize_t written = write(d.pipefd[1], &wake, 1);
        (void)written;  // a full pipe already wakes the loop
    }
}

void kt_internal::forgetDeleteSoon(Ketrel *obj)
{
    std::vector<Ketrel *> &w = theDeleter().waiting;
    w.erase(std::remove(w.begin(), w.end(), obj), w.end());
}

void kt_internal::deletePendingNow() { theDeleter().deleteAll(); }
