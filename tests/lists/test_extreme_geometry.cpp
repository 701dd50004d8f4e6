/* Sizes, positions, counts and spacings at the edges of int handed to the
 * gadgets whose content grows with what they show: the lists, the text
 * boxes, the HTML view, the splitter and the scrolled view.  Under the
 * sanitisers any overflow in their arithmetic ends the test; in every
 * build each must still draw and serve its window afterwards. */
#include "../gadget/gadget_fixture.h"

#include <ketrel/button.h>
#include <ketrel/dirview.h>
#include <ketrel/html_gadget.h>
#include <ketrel/multilistview.h>
#include <ketrel/resource.h>
#include <ketrel/rubbergroup.h>
#include <ketrel/textbox.h>
#include <ketrel/treeview.h>
#include <ketrel/visible.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kHostile[] = {0, -1, 1, 65536, 100000, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};

// A gadget under test with whatever it holds, made and filled by a factory.
// What it holds goes after it, the holder first, as automatic objects
// declared in the order made would.
struct Subject {
    explicit Subject(const char *n) : name(n) {}
    Subject(Subject &&) = default;
    ~Subject()
    {
        while (!keep.empty())
            keep.pop_back();
    }
    std::string name;
    std::vector<std::shared_ptr<void>> keep;
    gadget *g = nullptr;
};

template <class G>
G *hold(Subject &s, std::shared_ptr<G> p)
{
    s.keep.push_back(p);
    return p.get();
}

std::string lines(int n)
{
    std::string text;
    for (int i = 0; i < n; i++)
        text += "line " + std::to_string(i) + " of the text\n";
    return text;
}

const std::vector<std::function<Subject()>> &factories()
{
    static const std::vector<std::function<Subject()>> all = {
        [] {
            Subject s("multilistview");
            auto *l = hold(s, std::make_shared<multilistview>());
            column_spec specs[2];
            specs[0].flags = LV_SELECTABLE | LV_TITLE;
            specs[0].title = "a";
            specs[1].flags = LV_SELECTABLE | LV_TITLE;
            specs[1].title = "b";
            l->Columns(2, specs);
            for (int i = 0; i < 50; i++) {
                const char *row[] = {"cell", "another cell"};
                l->AddAtEnd(row);
            }
            s.g = l;
            return s;
        },
        [] {
            Subject s("listview");
            auto *l = hold(s, std::make_shared<listview>());
            for (int i = 0; i < 50; i++)
                l->AddAtEnd("row");
            s.g = l;
            return s;
        },
        [] {
            Subject s("treeview");
            auto *top = hold(s, std::make_shared<tv_tree>("top"));
            auto *child = hold(s, std::make_shared<tv_tree>("child"));
            top->AddTail(child);
            auto *t = hold(s, std::make_shared<treeview>());
            t->SetRoot(top);
            top->Open();
            s.g = t;
            return s;
        },
        [] {
            Subject s("dirview");
            s.g = hold(s, std::make_shared<dirview>("/"));
            return s;
        },
        [] {
            Subject s("textbox");
            auto *t = hold(s, std::make_shared<textbox>());
            t->AppendText(lines(100).c_str());
            s.g = t;
            return s;
        },
        [] {
            Subject s("autotextbox");
            auto *t = hold(s, std::make_shared<autotextbox>());
            t->AppendText(lines(100).c_str());
            s.g = t;
            return s;
        },
        [] {
            Subject s("htmltextbox");
            auto *t = hold(s, std::make_shared<htmltextbox>());
            t->AppendText("<ul><li>one<li>two</ul><p>para");
            s.g = t;
            return s;
        },
        [] {
            Subject s("html_gadget");
            auto *h = hold(s, std::make_shared<html_gadget>());
            h->Text("<body><h1>Title</h1><p>text <a href=x>link</a><pre>pre\nformatted</pre>");
            s.g = h;
            return s;
        },
        [] {
            Subject s("rubbergroup");
            auto *a = hold(s, std::make_shared<button>());
            auto *b = hold(s, std::make_shared<button>());
            a->Text("a");
            b->Text("b");
            auto *r = hold(s, std::make_shared<rubbergroup>());
            r->Add(a);
            r->Add(b);
            s.g = r;
            return s;
        },
        [] {
            Subject s("visible");
            auto *inner = hold(s, std::make_shared<button>());
            inner->Text("shown");
            auto *v = hold(s, std::make_shared<visible>());
            v->Zoom(4);
            v->Apply(inner);
            s.g = v;
            return s;
        },
    };
    return all;
}

class ExtremeGeometryTest : public GadgetTest {
protected:
    // Without backing store: a window of the largest size the protocol
    // carries would otherwise make the server keep gigabytes of pixels.
    // Stored, not a fallback: a connection that an earlier case left open
    // is not opened again, and no fallback would be read.
    void SetUp() override
    {
        GadgetTest::SetUp();
        setResource("*backingstore", "false");
    }

    // Created in the window, limits asked first as a group would.
    Subject made(const std::function<Subject()> &factory)
    {
        Subject s = factory();
        s.g->GSetLimits();
        place(s.g, 10, 10, 200, 150);
        kt_test::drain();
        return s;
    }
    // Still alive: it draws, serves its events and takes a sane size.
    void stillWorks(gadget *g)
    {
        g->Resize(200, 150);
        g->Move(10, 10);
        g->GExpose(nullptr);
        kt_test::drain();
        EXPECT_EQ(g->gg_width(), 200);
        EXPECT_EQ(g->gg_height(), 150);
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(d, g->gg_win(), &root, &parent, &children, &count));
        if (children)
            XFree(children);
    }
};

TEST_F(ExtremeGeometryTest, EveryContentGadgetTakesAnySizeAndPosition)
{
    for (const auto &factory : factories()) {
        Subject s = made(factory);
        SCOPED_TRACE(s.name);
        for (int w : kHostile)
            for (int h : kHostile) {
                s.g->Resize(w, h);
                s.g->GExpose(nullptr);
            }
        for (int v : kHostile) {
            s.g->Move(v, v);
            s.g->Move(v, v == INT_MIN ? INT_MAX : -v);
            s.g->ResizeD(v, v);
            s.g->MoveD(v, v);
            s.g->GExpose(nullptr);
        }
        kt_test::drain();
        stillWorks(s.g);
    }
}

// A draw hook that answers the most negative x there is.
int farLeft(hook_data *) { return INT_MIN; }

TEST_F(ExtremeGeometryTest, CountsSpacingsZoomsAndHookAnswersAtTheEdges)
{
    {
        SCOPED_TRACE("text box rows and columns");
        textbox box;
        box.MinRows(INT_MAX);
        box.MinCols(INT_MAX);
        box.MaxLineLength(INT_MAX);
        box.AppendText("text");
        box.GSetLimits();
        EXPECT_GT(box.gg_minwidth(), 0);
        EXPECT_GT(box.gg_minheight(), 0);
        place(&box, 0, 0, 200, 100);
        stillWorks(&box);
    }
    {
        SCOPED_TRACE("list spacing and a hook far to the left");
        multilistview list;
        column_spec specs[1];
        specs[0].flags = LV_SELECTABLE | LV_HOOK;
        specs[0].hookfunction = farLeft;
        list.Columns(1, specs);
        const char *row[] = {"row"};
        list.AddAtEnd(row);
        for (int spacing : {INT_MAX, INT_MIN, -1}) {
            list.Spacing(spacing);
            list.GSetLimits();
        }
        place(&list, 0, 0, 200, 100);
        list.GExpose(nullptr);
        stillWorks(&list);
    }
    {
        SCOPED_TRACE("zoom of a scrolled view");
        for (int range : {INT_MAX, INT_MIN}) {
            button inner;
            inner.Text("shown");
            visible view;
            view.Zoom(range);
            view.Apply(inner);
            view.GSetLimits();
            place(&view, 0, 0, 200, 100);
            stillWorks(&view);
            view.Free();
        }
    }
}

}  // namespace
