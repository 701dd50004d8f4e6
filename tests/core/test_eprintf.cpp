/* Error reports: exact bytes, lengths, and the out-of-memory exit. */
#include <gtest/gtest.h>

#include <ketrel/object.h>
#include "core/startup_internal.h"
#include <ketrel/eprintf.h>
#include "kt_test.h"

#include <string>

TEST(Reports, EachFormPrintsItsExactBytesAndReturnsTheirCount)
{
    // The program object's name opens each class path shown in the reports.
    Ketrel *program = new Ketrel("demo");
    kt_internal::setProgramObject(program);
    Ketrel main("main");
    Ketrel ok("ok");
    // Linking ok under main yields the path demo.main.ok.
    ok.ParentClass(main);

    struct Case {
        std::function<int()> report;
        std::string expected;
    } cases[] = {
        {[] { return eprintf("Bad value"); }, "Error:\nBad value\n"},
        {[&] { return error_printf("Bad value", &ok); }, "Error in class demo.main.ok:\nBad value\n"},
        {[&] { return warn_printf("Careful", &ok); }, "Warning in class demo.main.ok:\nCareful\n"},
        {[&] { return fatal_printf("Broken", &main); }, "Fatal in class demo.main:\nBroken\n\n"},
        // messages are never formats
        {[] { return eprintf("100% %s %n"); }, "Error:\n100% %s %n\n"},
        // a report without an object still says what went wrong
        {[] { return warn_printf("No object", nullptr); }, "Warning in class :\nNo object\n"},
    };
    for (const Case &c : cases) {
        // Captures stderr for one case at a time, so each report's bytes are compared alone.
        kt_test::StderrCapture capture;
        int written = c.report();
        EXPECT_EQ(capture.text(), c.expected);
        // The return value must equal the number of bytes written, trailing newlines included.
        EXPECT_EQ(written, static_cast<int>(c.expected.size()));
    }
    // Clears the program object before deleting it.
    kt_internal::setProgramObject(nullptr);
    delete program;
}

TEST(Reports, OutOfMemoryEndsTheProgramWithCode10)
{
    // The pattern is anchored at both ends, so the whole of stderr must match, and the exit code
    // must be 10.
    EXPECT_EXIT(outOfMemory("button"), testing::ExitedWithCode(10),
                "^Fatal error: Out of virtual memory,\nclass button can't allocate private "
                "memory.\nTerminating.\n$");
}
