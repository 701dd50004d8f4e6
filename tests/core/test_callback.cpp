/* callback: what each stored form receives, and the deprecated form's
 * warning limit. */
#include <gtest/gtest.h>

#include <ketrel/callback.h>
#include "kt_test.h"

#include <string>
#include <vector>

namespace {

// received holds the four arguments of the latest call and calls counts calls. Each case resets
// both right before it calls, so a stale value from an earlier case can't pass a check.
std::vector<void *> received;
int calls = 0;

// The return values 0x50 here and 0x60 in Receiver::method differ, so checking the result of call
// shows which of the two actually ran.
void *plain(void *a, void *b, void *c, void *d)
{
    calls++;
    received = {a, b, c, d};
    return reinterpret_cast<void *>(0x50);
}

// self records the `this` the member ran on, so a copied callback can be shown to reach the
// original object.
class Receiver : public callable {
public:
    void *method(void *a, void *b, void *c, void *d)
    {
        calls++;
        self = this;
        received = {a, b, c, d};
        return reinterpret_cast<void *>(0x60);
    }
    Receiver *self = nullptr;
};

// Makes a pointer out of a small number. The arguments can then be told apart by value, and
// nothing ever dereferences them.
void *P(long v) { return reinterpret_cast<void *>(v); }

kt_cbmethod method() { return static_cast<kt_cbmethod>(&Receiver::method); }

// The exact stderr text expected for each of the first ten old-form sets.
const char oldWarning[] =
    "Warning:\nLooks like this program uses the old way to work with\n"
    "callback/callable object. Try to update this program or contact the author.\n"
    "(contact only if he/she is not part of the KT development team!)\n\n";

}  // namespace

// The obsolete forms are called on purpose: they must keep working.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(Callback, EachFormReceivesItsArguments)
{
    // Every case calls with 1, 2, 3, 4. The old form passes its stored data first and drops the
    // fourth argument: set(P(9), plain) then call(1,2,3,4) gives {9,1,2,3}.
    Receiver receiver;
    struct Case {
        const char *form;
        std::function<void(callback &)> set;
        std::vector<void *> expected;
        void *result;
    } cases[] = {
        {"plain", [](callback &cb) { cb.set(plain); }, {P(1), P(2), P(3), P(4)}, P(0x50)},
        {"member", [&](callback &cb) { cb.set(&receiver, method()); }, {P(1), P(2), P(3), P(4)}, P(0x60)},
        {"old", [](callback &cb) { cb.set(P(9), plain); }, {P(9), P(1), P(2), P(3)}, P(0x50)},
        // an old-form callback with null data still gets the null first
        {"old, null data", [](callback &cb) { cb.set(nullptr, plain); }, {nullptr, P(1), P(2), P(3)}, P(0x50)},
        // each set replaces function, object and form entirely
        {"old, then member", [&](callback &cb) { cb.set(P(9), plain); cb.set(&receiver, method()); },
         {P(1), P(2), P(3), P(4)}, P(0x60)},
        {"member, then plain", [&](callback &cb) { cb.set(&receiver, method()); cb.set(plain); },
         {P(1), P(2), P(3), P(4)}, P(0x50)},
    };
    kt_test::StderrCapture quiet;
    for (const Case &c : cases) {
        // A fresh callback per case, so no form carries over from the case before.
        callback cb;
        c.set(cb);
        calls = 0;
        received.clear();
        EXPECT_EQ(cb.call(P(1), P(2), P(3), P(4)), c.result) << c.form;
        EXPECT_EQ(calls, 1) << c.form;
        EXPECT_EQ(received, c.expected) << c.form;
    }
    callback copy;
    copy.set(&receiver, method());
    callback second = copy;       // a value: copies call the same thing
    // Cleared first, so the check proves that the copy's call set it.
    receiver.self = nullptr;
    second.call(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(receiver.self, &receiver);
}

TEST(Callback, NothingIsCalledWithoutAFunctionOrAnObject)
{
    calls = 0;
    callback empty;
    EXPECT_EQ(empty.call(P(1), P(2), P(3), P(4)), nullptr);

    callback noObject;
    // The member form with a null object returns null and never reaches Receiver::method.
    noObject.set(nullptr, method());
    EXPECT_EQ(noObject.call(P(1), P(2), P(3), P(4)), nullptr);

    callback cleared;
    cleared.set(plain);
    // Setting a null function replaces the stored one, so the call has nothing to run.
    cleared.set(static_cast<kt_cbfunc>(nullptr));
    EXPECT_EQ(cleared.call(P(1), P(2), P(3), P(4)), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST(Callback, TheOldFormWarnsTenTimesPerProcess)
{
    // Setting old_callway to 0 lets the ten warnings start here, even though earlier tests in the
    // process already set old forms.
    old_callway = 0;
    callback cb;
    // Eleven rounds: rounds 1 to 10 each print the warning, and round 11 prints nothing.
    for (int i = 1; i <= 11; i++) {
        kt_test::StderrCapture capture;
        cb.set(P(i), plain);
        EXPECT_EQ(capture.text(), i <= 10 ? oldWarning : "") << i;
    }
    kt_test::StderrCapture capture;
    // Setting a current form in between doesn't restart the count: the next old-form set stays
    // silent.
    cb.set(plain);
    cb.set(P(1), plain);
    EXPECT_EQ(capture.text(), "");
}
#pragma GCC diagnostic pop
