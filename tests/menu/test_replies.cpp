/* Start-up on a remote display costs a round trip per reply the library
 * waits for: the replies of a new window must not grow with its gadgets.
 * Every reply Xlib waits for passes through its _XReply, which this
 * program interposes to count. */
#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/appwindow.h>
#include <ketrel/button.h>
#include <ketrel/group.h>
#include "kt_test.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

unsigned long replies = 0;

}  // namespace

extern "C" int _XReply(Display *d, void *reply, int extra, int discard)
{
    using Real = int (*)(Display *, void *, int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
    replies++;
    return real(d, reply, extra, discard);
}

namespace {

// The replies waited for from the window's Init to the end of its Create,
// in a process of its own so that no cache of an earlier window (fonts,
// atoms, extensions) helps; -1 on failure.
long startupReplies(int buttons)
{
    long counted = -1;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    int status = kt_test::runInChild([&] {
        KTprogram program("replies", 0);
        kt_test::CommandLine line({"replies"});
        const unsigned long before = replies;
        appwindow window;
        if (!window.Init(line.argc, line.argv.data()))
            return 1;
        group column;
        column.Vert();
        std::vector<std::unique_ptr<group>> rows;
        std::vector<std::unique_ptr<button>> members;
        for (int i = 0; i < buttons; i++) {
            if (i % 10 == 0) {
                rows.emplace_back(new group);
                column.Add(rows.back().get());
            }
            members.emplace_back(new button);
            members.back()->Text("Button");
            rows.back()->Add(members.back().get());
        }
        window.SetGroup(&column);
        if (!window.Create())
            return 1;
        long n = static_cast<long>(replies - before);
        return write(pipeEnds[1], &n, sizeof n) == sizeof n ? 0 : 1;
    });
    if (status == 0 && read(pipeEnds[0], &counted, sizeof counted) != sizeof counted)
        counted = -1;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return counted;
}

}  // namespace

TEST(StartupReplies, AreCountedAsXlibWaitsForThem)
{
    kt_test::displayName();
    Display *d = XOpenDisplay(kt_test::displayName());
    ASSERT_NE(d, nullptr);
    const unsigned long before = replies;
    XSync(d, False);
    EXPECT_EQ(replies - before, 1u);
    XCloseDisplay(d);
}

TEST(StartupReplies, StayFewAndTheSameAtAnyNumberOfButtons)
{
    kt_test::TempHome home;
    kt_test::displayName();
    const long few = startupReplies(10), many = startupReplies(200);
    ASSERT_GT(few, 0);
    EXPECT_EQ(many, few);
    EXPECT_LE(few, 20);
}
