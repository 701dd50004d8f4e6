/* Pasting a large PRIMARY selection that xclip offers: 10 KB, 100 KB and
 * 1 MB into an empty one-line input and into an empty text box (lines of
 * 50 bytes, then one line), both shown on the screen.  The time runs from the request for the selection until
 * the last byte is in the control, the loop served without a pause
 * (UpdateEvent); xclip's own part grows with the size as well.  For each
 * size the median of RUNS pastes, and the time per megabyte: flat figures
 * per megabyte across the sizes mean that a paste costs the same per byte
 * whatever its size.  Then the time per key of End and Home in turn in
 * the input that holds the megabyte.
 *
 *   bench_paste [RUNS]      (needs DISPLAY and xclip; RUNS 3 by default) */
#include <ketrel/ketrel.h>

#include "bench_support.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSizes[] = {10 * 1000, 100 * 1000, 1000 * 1000};
constexpr int kLimitSeconds = 120;

// Text of `bytes` bytes: a sentence over and over, in lines of 50 bytes
// when `lines`, else in one line.
std::string sample(size_t bytes, bool lines)
{
    static const char sentence[] = "the quick brown fox jumps over the lazy dog; ";
    std::string text(bytes, ' ');
    for (size_t i = 0; i < bytes; i++)
        text[i] = lines && i % 50 == 49 ? '\n' : sentence[i % (sizeof sentence - 1)];
    return text;
}

// xclip owning PRIMARY with `text`, as long as the object lives.
class Owner {
public:
    Owner(Display *d, const std::string &text)
    {
        // The owner of the run before has gone when its selection has.
        if (!waitFor([d] { return XGetSelectionOwner(d, XA_PRIMARY) == None; }))
            return;
        int in[2];
        if (pipe(in) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            for (int fd = 3; fd < 256; fd++)
                close(fd);
            execlp("xclip", "xclip", "-i", "-selection", "primary", "-target", "STRING", "-quiet",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(in[0]);
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(in[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(in[1]);
        owning = waitFor([d] { return XGetSelectionOwner(d, XA_PRIMARY) != None; });
    }
    ~Owner()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool owning = false;

private:
    static bool waitFor(const std::function<bool()> &condition)
    {
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (!condition() && Clock::now() < until)
            usleep(1000);
        return condition();
    }

    pid_t pid = -1;
};

// Milliseconds from the request until `done` holds, the loop served
// meanwhile; negative when it never did.
double pasteInto(gadget &g, const std::function<bool()> &done)
{
    const Clock::time_point start = Clock::now();
    g.ClipRequest();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(kLimitSeconds))
            return -1;
        gadget::UpdateEvent(nullptr);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// End and Home in turn in the input that holds the last paste: the time
// per key, which a long text should not change.
void cursorKeys(Display *d, Xwindows &window, input &field, size_t bytes)
{
    constexpr int kKeys = 1000;
    window.Event(KeyPressMask);
    XSetInputFocus(d, window.window(), RevertToParent, CurrentTime);
    field.ActivateKey();
    bench::drain(d);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kKeys; i++)
        bench::key(d, window.window(), i % 2 ? XK_Home : XK_End);
    bench::drain(d);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    printf("input: End and Home in turn in its %zu bytes, %.3f ms per key\n", bytes, ms / kKeys);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(atoi(argv[1]), 1) : 3;
    KTprogram program(argv[0], 0);
    if (!program.Init(nullptr)) {
        fprintf(stderr, "bench_paste: no display\n");
        return 1;
    }
    Display *d = program.display();
    Xwindows window;
    window.Name("bench");
    if (!window.Create(0, 0, 660, 400))
        return 1;
    window.Open();

    // The input in the gadgets' own font, which is proportional; the text
    // box has the fixed one.
    input field;
    field.ParentClass(&window);
    field.MaxChars(2 * 1000 * 1000);
    field.Dimensions(window.window(), 10, 10, 640, 24);
    textbox box;
    box.Font("6x13");
    box.ParentClass(&window);
    box.Dimensions(window.window(), 10, 50, 640, 340);
    if (!field.Create() || !box.Create())
        return 1;
    bench::drain(d);

    printf("%-8s %-8s %10s %12s\n", "control", "size", "ms", "ms per MB");
    // The input gets one line; the text box lines of 50 bytes, then one line.
    const char *names[] = {"input", "textbox", "oneline"};
    for (int target = 0; target < 3; target++) {
        const bool boxed = target > 0;
        for (size_t size : kSizes) {
            const std::string text = sample(size, target == 1);
            std::vector<double> times;
            for (int run = 0; run < runs; run++) {
                if (boxed)
                    box.ReplaceText("");
                else
                    field.Default("");
                bench::drain(d);
                Owner owner(d, text);
                if (!owner.owning) {
                    fprintf(stderr, "bench_paste: xclip did not take the selection\n");
                    return 1;
                }
                bench::drain(d);
                const int length = static_cast<int>(text.size());
                double ms = boxed ? pasteInto(box, [&] { return box.TextSize() >= length; })
                                  : pasteInto(field, [&] { return field.Cursor() >= length; });
                if (ms < 0) {
                    fprintf(stderr, "bench_paste: the paste did not arrive within %d s\n", kLimitSeconds);
                    return 1;
                }
                times.push_back(ms);
            }
            const double ms = median(times);
            printf("%-8s %-8s %10.1f %12.1f\n", names[target],
                   size >= 1000000 ? "1 MB" : size >= 100000 ? "100 KB" : "10 KB", ms, ms * 1e6 / size);
            fflush(stdout);
        }
        if (!boxed)
            cursorKeys(d, window, field, kSizes[2]);
    }
    return 0;
}
