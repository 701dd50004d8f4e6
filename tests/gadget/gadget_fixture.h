/* A program on the private server with one top-level window, and a gadget
 * that records the handler calls it receives: the setting of the gadget
 * tests. */
#ifndef KT_TESTS_GADGET_FIXTURE_H
#define KT_TESTS_GADGET_FIXTURE_H

#include <gtest/gtest.h>

#include <ketrel/KTprogram.h>
#include <ketrel/Xwindows.h>
#include <ketrel/gadget.h>
#include "kt_test.h"

#include <string>
#include <vector>

// Records "press 4", "release 7", "expose" ... in the order received.
class Probe : public gadget {
public:
    explicit Probe(const char *name = "probe")
    {
        Name("probe");
        Name(name);
    }
    void GExpose(XEvent *ev) override { calls.push_back(ev ? "expose event" : "expose"); }
    void GActionPress(int, int, int, int, unsigned, int, int type) override
    {
        calls.push_back("press " + std::to_string(type));
    }
    void GActionRelease(int, int, int, int, unsigned, int, int type) override
    {
        calls.push_back("release " + std::to_string(type));
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    std::vector<std::string> calls;
};

class GadgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = new KTprogram("demo", 0);
        ASSERT_EQ(program->Init(kt_test::displayName()), 1);
        d = program->display();
        // Where a fresh server puts the pointer, outside the window: a test
        // run after another starts as it would alone, not over a gadget the
        // last one pointed at.
        kt_test::movePointer(d, DisplayWidth(d, DefaultScreen(d)) / 2, DisplayHeight(d, DefaultScreen(d)) / 2);
        window = new Xwindows;
        window->Name("main");
        ASSERT_EQ(window->Create(0, 0, 300, 200), 1);
        window->Open();
        XSync(d, False);
    }
    void TearDown() override
    {
        delete window;
        delete program;
    }

    // A gadget below the window, placed and created.
    template <class G>
    G *place(G *g, int x = 10, int y = 20, int w = 60, int h = 30)
    {
        g->ParentClass(window);
        g->Dimensions(window->window(), x, y, w, h);
        EXPECT_EQ(g->Create(), 1);
        return g;
    }

    kt_test::TempHome home;
    KTprogram *program = nullptr;
    Xwindows *window = nullptr;
    Display *d = nullptr;
};

#endif
