/* The object tree: names, full names and their caches, lookups, subtree
 * deletion, liveness, resources by full name and type names, class view. */
#include <gtest/gtest.h>

#include <ketrel/object.h>
#include "core/object_internal.h"
#include "core/resource_internal.h"
#include "core/startup_internal.h"
#include "core/object_p.h"
#include <ketrel/ketrel_config.h>
#include "kt_test.h"
#include <ketrel/resource.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every test runs below a program object named demo, as applications do.
class ObjectTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What an earlier test stored stays in the process's database.
        kt_internal::resetResourcesForTests();
        program = new Ketrel("demo");
        kt_internal::setProgramObject(program);
    }
    void TearDown() override
    {
        kt_internal::setProgramObject(nullptr);
        OBJDEBUGMODE = 0;
        while (Ketrel *o = Ketrel::ScanObjects(nullptr, nullptr))
            delete o;
        while (Ketrel *o = FindObject(".internals"))
            delete o;
    }

    Ketrel *make(const char *name, Ketrel *parent = nullptr)
    {
        Ketrel *o = new Ketrel(name);
        if (parent)
            o->ParentClass(parent);
        return o;
    }

    Ketrel *program = nullptr;
};

// An object and the type names it records, newest first.
struct TypedObject {
    Ketrel *object;
    std::vector<std::string> types;
};

// Expects o's lookup of `res` to find what a query of its joined key text
// finds: its full name and the resource, else the program, each type name
// and the resource.  Whether that found a value.
bool expectLookupOfJoinedKey(const TypedObject &o, const char *res)
{
    std::string key = std::string(o.object->FullName()) + "." + res;
    const char *value = getResource(key.c_str(), nullptr);
    Ketrel *program = kt_internal::programObject();
    const std::string programname = program && program->Name() ? program->Name() : "";
    for (size_t t = 0; !value && program && t < o.types.size(); t++) {
        key = programname + "." + o.types[t] + "." + res;
        value = getResource(key.c_str(), nullptr);
    }
    const std::string expected = value ? value : "<none>";
    const char *got = o.object->GetResource(res);
    EXPECT_EQ(got ? std::string(got) : "<none>", expected) << o.object->FullName() << " / " << res;
    return value != nullptr;
}

// The type names a gadget-like object records: its class chain, then names.
Ketrel *makeTyped(const char *name, Ketrel *parent)
{
    Ketrel *o = new Ketrel("Xdisplay");
    o->Name("Xcolors");
    o->Name("gadget");
    o->Name(name);
    o->ParentClass(parent);
    return o;
}

}  // namespace

TEST_F(ObjectTree, NamesAreSanitisedToLettersDigitsAndUnderscores)
{
    struct Case {
        const char *given, *stored;
    } cases[] = {
        {"my-button 1", "my_button_1"},
        {"ok", "ok"},
        {"a.b", "a_b"},
        {"tab\there", "tab_here"},
        {"\xc3\xa4x", "__x"},   // bytes outside ASCII are not alphanumeric
        {"", ""},               // named, if emptily: the dot stays
    };
    Ketrel *main = make("main");
    for (const Case &c : cases) {
        Ketrel *o = make(c.given, main);
        EXPECT_STREQ(o->Name(), c.stored) << c.given;
        std::string fullname = "demo.main." + std::string(c.stored);
        EXPECT_EQ(o->FullName(), fullname);
        EXPECT_EQ(FindObject(fullname.c_str()), o);
        EXPECT_TRUE(o->IsClassType(c.stored));
        delete o;
    }
}

// A new name may be given in the object's own name or full name, whole or
// from the middle: it is read before either changes.
TEST_F(ObjectTree, ANameTakenFromTheObjectsOwnNamesIsReadBeforeTheyChange)
{
    struct Case {
        std::function<const char *(Ketrel *)> given;
        const char *stored;
    } cases[] = {
        {[](Ketrel *o) { return o->Name(); }, "ok_1"},
        {[](Ketrel *o) { return o->Name() + 2; }, "_1"},
        {[](Ketrel *o) { return o->Name() + 4; }, ""},
        {[](Ketrel *o) { return o->FullName(); }, "demo_main_ok_1"},
        {[](Ketrel *o) { return o->FullName() + 5; }, "main_ok_1"},
    };
    Ketrel *main = make("main");
    for (const Case &c : cases) {
        Ketrel *o = make("ok-1", main);
        o->FullName();
        o->Name(c.given(o));
        EXPECT_STREQ(o->Name(), c.stored);
        std::string fullname = "demo.main." + std::string(c.stored);
        EXPECT_EQ(o->FullName(), fullname);
        EXPECT_EQ(FindObject(fullname.c_str()), o) << fullname;
        EXPECT_TRUE(o->IsClassType(c.stored));
        delete o;
    }
}

TEST_F(ObjectTree, FullNamesStartAtTheProgramObject)
{
    Ketrel *unnamed = new Ketrel();
    EXPECT_EQ(unnamed->Name(), nullptr);
    EXPECT_STREQ(unnamed->FullName(), "demo");

    Ketrel *main = make("main");
    Ketrel *group = make("group", main);
    Ketrel *anon = new Ketrel();
    anon->ParentClass(group);
    Ketrel *ok = make("ok", group);
    EXPECT_STREQ(program->FullName(), "demo");
    EXPECT_STREQ(ok->FullName(), "demo.main.group.ok");
    EXPECT_STREQ(anon->FullName(), "demo.main.group");
    EXPECT_EQ(ok->ParentClass(), group);
    EXPECT_EQ(main->ParentClass(), nullptr);

    main->Name("win");
    EXPECT_EQ(FindObject("demo.win.group.ok"), ok);
    EXPECT_EQ(FindObject("demo.main.group.ok"), nullptr);

    ok->ParentClass(main);
    EXPECT_EQ(FindObject("demo.win.ok"), ok);
}

TEST_F(ObjectTree, RenamingAParentRenamesEveryChild)
{
    Ketrel *main = make("main");
    Ketrel *a = make("a", main);
    Ketrel *b = make("b", main);
    Ketrel *c = make("c", b);
    EXPECT_STREQ(c->FullName(), "demo.main.b.c");
    EXPECT_STREQ(a->FullName(), "demo.main.a");

    main->Name("top");
    EXPECT_EQ(FindObject("demo.top.a"), a);
    EXPECT_EQ(FindObject("demo.top.b"), b);
    EXPECT_EQ(FindObject("demo.top.b.c"), c);
    EXPECT_STREQ(a->FullName(), "demo.top.a");
}

TEST_F(ObjectTree, ADeletedParentDropsOutOfTheFullNameAtTheNextLookup)
{
    Ketrel *main = make("main");
    Ketrel *ok = make("ok", main);
    EXPECT_STREQ(ok->FullName(), "demo.main.ok");
    OBJDEBUGMODE = 1;
    kt_test::StderrCapture capture;
    delete main;
    EXPECT_EQ(FindObject("demo.ok"), ok);
    EXPECT_EQ(ok->ParentClass(), nullptr);
    EXPECT_STREQ(ok->FullName(), "demo.ok");
    EXPECT_EQ(capture.text(), "Parent object not found:\nName: ok\n");
}

TEST_F(ObjectTree, WithoutAProgramObjectFullNamesStartAtTheTopObject)
{
    Ketrel *main = make("main");
    Ketrel *ok = make("ok", main);
    EXPECT_STREQ(ok->FullName(), "demo.main.ok");

    kt_internal::setProgramObject(nullptr);
    EXPECT_STREQ(ok->FullName(), "main.ok");
    Ketrel *fresh = make("fresh");
    EXPECT_STREQ(fresh->FullName(), "fresh");

    kt_internal::setProgramObject(program);
    EXPECT_EQ(FindObject("demo.main.ok"), ok);
    EXPECT_STREQ(fresh->FullName(), "demo.fresh");
}

// Siblings' full names are built one after another as a group's gadgets
// are made, and the later ones may start from what the first one found
// above it.  Whatever changes above between two of them shows in the next
// one's name, whether it is kept in the object or built anew each time.
TEST_F(ObjectTree, ASiblingsFullNameFollowsEveryChangeAboveSinceTheLastSibling)
{
    struct Case {
        const char *name;
        std::function<void(Ketrel *main, Ketrel *other)> change;
        const char *expected;
    };
    const Case cases[] = {
        {"nothing", [](Ketrel *, Ketrel *) {}, "demo.main.b"},
        {"the parent renamed", [](Ketrel *main, Ketrel *) { main->Name("top"); }, "demo.top.b"},
        {"the parent moved below another", [](Ketrel *main, Ketrel *other) { main->ParentClass(other); },
         "demo.other.main.b"},
        {"the program renamed", [this](Ketrel *, Ketrel *) { program->Name("prog"); }, "prog.main.b"},
        {"no program object", [](Ketrel *, Ketrel *) { kt_internal::setProgramObject(nullptr); }, "main.b"},
        {"the parent deleted", [](Ketrel *main, Ketrel *) { delete main; }, "demo.b"},
    };
    for (bool kept : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kept ? ", kept" : ", built anew"));
            program->Name("demo");
            kt_internal::setProgramObject(program);
            Ketrel *other = make("other");
            Ketrel *main = make("main");
            Ketrel *a = make("a", main);
            Ketrel *b = make("b", main);
            EXPECT_EQ(kt_internal::fullNameNotKept(a), "demo.main.a");
            c.change(main, other);
            EXPECT_EQ(kept ? std::string(b->FullName()) : kt_internal::fullNameNotKept(b), c.expected);
            kt_internal::setProgramObject(program);
            if (std::string(c.name) != "the parent deleted")
                delete main;
            delete a;
            delete b;
            delete other;
        }
    }
}

TEST_F(ObjectTree, OnlyTheFirstTenNamesAreTypeNames)
{
    Ketrel *o = new Ketrel("t0");
    for (int i = 1; i <= 10; i++)
        o->Name(("t" + std::to_string(i)).c_str());
    for (int i = 0; i < 10; i++)
        EXPECT_TRUE(o->IsClassType(("t" + std::to_string(i)).c_str())) << i;
    EXPECT_FALSE(o->IsClassType("t10"));
    EXPECT_STREQ(o->Name(), "t10");
    EXPECT_FALSE(o->IsClassType("T1"));   // case-sensitive
    EXPECT_FALSE(o->IsClassType(nullptr));
}

// Objects whose names share a beginning record their type names apart:
// whichever of them goes first, and whatever the others are named
// afterwards, each keeps exactly the names it was given.
TEST_F(ObjectTree, ObjectsNamedAlikeKeepTheirOwnTypeNames)
{
    struct Made {
        Ketrel *object;
        std::vector<const char *> names;
    };
    std::vector<Made> made;
    const std::vector<std::vector<const char *>> given = {
        {"a", "b", "c"}, {"a", "b"}, {"a", "b", "d"}, {"a", "b", "c", "e"}, {"b", "a"}, {"a", "b", "c"},
    };
    for (const auto &names : given) {
        Ketrel *o = new Ketrel(names[0]);
        for (size_t i = 1; i < names.size(); i++)
            o->Name(names[i]);
        made.push_back({o, names});
    }
    auto check = [&](const char *when) {
        for (const Made &m : made) {
            if (!m.object)
                continue;
            for (const char *type : {"a", "b", "c", "d", "e", "f"}) {
                bool expected = std::find_if(m.names.begin(), m.names.end(), [&](const char *n) {
                                    return strcmp(n, type) == 0;
                                }) != m.names.end();
                EXPECT_EQ(m.object->IsClassType(type), expected ? 1 : 0) << when << ": " << type;
            }
        }
    };
    check("made");
    for (size_t gone : {0u, 3u, 1u}) {
        delete made[gone].object;
        made[gone].object = nullptr;
        check("after a deletion");
    }
    made[2].object->Name("f");
    made[2].names.push_back("f");
    made[5].object->Name("d");
    made[5].names.push_back("d");
    check("renamed");
    for (Made &m : made)
        delete m.object;
}

TEST_F(ObjectTree, ParentClassTypeFindsTheNearestProperAncestorOfAType)
{
    Ketrel *win = makeTyped("win", program);
    Ketrel *group = make("group", win);
    group->Name("inner");
    Ketrel *button = makeTyped("ok", group);
    EXPECT_EQ(button->ParentClassType("group"), group);
    EXPECT_EQ(button->ParentClassType("gadget"), win);
    EXPECT_EQ(button->ParentClassType("ok"), nullptr);   // never itself
    EXPECT_EQ(win->ParentClassType("absent"), nullptr);
}

TEST_F(ObjectTree, AParentThatWouldMakeACycleIsRefused)
{
    Ketrel *a = make("a");
    Ketrel *b = make("b", a);
    Ketrel *c = make("c", b);
    struct Case {
        Ketrel *child, *parent;
    } cases[] = {{a, c}, {a, a}, {b, c}, {program, c}};
    for (const Case &k : cases) {
        Ketrel *before = k.child->ParentClass();
        kt_test::StderrCapture capture;
        k.child->ParentClass(k.parent);
        std::string report = capture.text();
        EXPECT_EQ(report.rfind("Error in class " + std::string(k.child->FullName()) + ":\n", 0), 0u)
            << report;
        EXPECT_EQ(k.child->ParentClass(), before);
    }
    EXPECT_STREQ(c->FullName(), "demo.a.b.c");
}

TEST_F(ObjectTree, LookupByFullNameSuffixAndBase)
{
    Ketrel *main = make("main");
    Ketrel *book = make("book", main);
    Ketrel *ok = make("ok", main);
    Ketrel *other = make("other");
    Ketrel *ok2 = make("ok", other);

    struct Case {
        const char *base, *name;
        Ketrel *expected;
    } cases[] = {
        {nullptr, "demo.main.ok", ok},
        {nullptr, ".ok", ok},            // oldest first among suffix matches
        {nullptr, ".main.ok", ok},
        {nullptr, ".other.ok", ok2},
        {nullptr, ".book", book},
        {nullptr, "main.ok", nullptr},   // full names only
        {nullptr, ".k", nullptr},
        {"demo.main", "ok", ok},
        {"demo.other", "ok", ok2},
        {"demo", "main.ok", ok},
        {"demo.other", ".ok", ok2},
        {"demo.main", "book", book},
        {"demo.mai", "ok", nullptr},
        {"demo.nothing", "ok", nullptr},
    };
    for (const Case &c : cases) {
        Ketrel *found = c.base ? FindObject(c.base, c.name) : FindObject(c.name);
        EXPECT_EQ(found, c.expected) << (c.base ? c.base : "-") << " " << c.name;
    }
    EXPECT_EQ(FindObject(nullptr, "demo.main.ok"), nullptr);
    EXPECT_EQ(FindObject(".main"), main);
}

TEST_F(ObjectTree, FailedLookupsAreReportedOnlyInDebugMode)
{
    {
        kt_test::StderrCapture capture;
        FindObject("demo.none");
        FindObject("demo", "none");
        EXPECT_EQ(capture.text(), "");
    }
    OBJDEBUGMODE = 1;
    kt_test::StderrCapture capture;
    FindObject("demo.none");
    FindObject("demo", "none");
    EXPECT_EQ(capture.text(), "Object not found:\ndemo.none\nObject not found:\nBase: demo\nName: none\n");
}

TEST_F(ObjectTree, DeleteObjectTreeSparesTheInternalsAndSimilarNames)
{
    Ketrel *internals = make("internals");
    make("help", internals);
    Ketrel *main = make("main");
    Ketrel *a = make("a", main);
    make("deep", a);
    Ketrel *main2 = make("main2");
    make("x", main2);

    DeleteObjectTree("demo.main", 1);
    EXPECT_EQ(FindObject("demo.main"), main);
    EXPECT_EQ(FindObject("demo.main.a"), nullptr);
    EXPECT_EQ(FindObject("demo.main.a.deep"), nullptr);
    EXPECT_NE(FindObject("demo.main2.x"), nullptr);
    EXPECT_NE(FindObject("demo.internals.help"), nullptr);

    OBJDEBUGMODE = 1;
    kt_test::StderrCapture capture;
    DeleteObjectTree("demo.main", 0);
    EXPECT_EQ(capture.text(), "Delete object demo.main\n");
    EXPECT_EQ(FindObject("demo.main"), nullptr);
    EXPECT_EQ(FindObject("demo.main2"), main2);

    DeleteObjectTree("demo", 1);
    EXPECT_EQ(FindObject("demo.main2"), nullptr);
    EXPECT_NE(FindObject("demo.internals"), nullptr);
    EXPECT_EQ(FindObject("demo"), program);
}

namespace {

// An object whose destructor deletes another object, as compound controls do.
class Owner : public Ketrel {
public:
    explicit Owner(const char *name) : Ketrel(name) {}
    ~Owner() override { delete part; }
    Ketrel *part = nullptr;
};

}  // namespace

TEST_F(ObjectTree, DeleteObjectTreeCopesWithDestructorsThatDeleteMore)
{
    Ketrel *main = make("main");
    Owner *first = new Owner("first");
    first->ParentClass(main);
    first->part = make("part", main);
    make("last", main);
    DeleteObjectTree("demo.main", 0);
    EXPECT_EQ(Ketrel::ScanObjects("demo.", nullptr), nullptr);
}

namespace {

// Takes the objects below it along when it goes, as compound objects do.
class Container : public Ketrel {
public:
    explicit Container(const char *name) : Ketrel(name) {}
    ~Container() override { kt_internal::deleteObjectsBelow(this); }
};

// Holds a named object by value, below itself.
class WithMember : public Ketrel {
public:
    WithMember() : Ketrel("with"), member("member") { member.ParentClass(this); }
    Ketrel member;
};

}  // namespace

namespace {

// Notes its name in `gone` when it is deleted.
class Noted : public Ketrel {
public:
    Noted(const char *name, std::vector<std::string> &gone) : Ketrel(name), gone(gone) {}
    ~Noted() override { gone.push_back(Name()); }
    std::vector<std::string> &gone;
};

}  // namespace

TEST_F(ObjectTree, CreationOrderAndWalksHoldWhenTheirNumbersRunOut)
{
    std::vector<std::string> gone;
    Ketrel *root = make("root");
    // The parents come after their children, so that only the creation
    // order puts the children first.
    std::vector<std::string> made;
    std::vector<Ketrel *> parents;
    kt_internal::runOutOfSerialsAfter(3);
    for (int i = 0; i < 6; i++) {
        made.push_back("c" + std::to_string(i));
        Ketrel *child = new Noted(made.back().c_str(), gone);
        made.push_back("p" + std::to_string(i));
        parents.push_back(new Noted(made.back().c_str(), gone));
        parents.back()->ParentClass(root);
        child->ParentClass(parents.back());
    }
    kt_internal::deleteObjectsBelow(root);
    EXPECT_EQ(gone, made);

    // Walks up the tree and change checks go on finding loops and stale
    // names across their numbers running out.
    Ketrel *a = make("a", root), *b = make("b", a), *c = make("c", b);
    std::string name = "a";
    for (unsigned left : {0u, 1u, 2u}) {
        // Stamps numbered from the start are on the objects when the
        // numbers run out and start again.
        kt_internal::runOutOfStampsAfter((1u << pKetrel::kStampBits) - 2);
        EXPECT_EQ(FindObject(("demo.root." + name + ".b.c").c_str()), c) << left;
        EXPECT_TRUE(c->FullName() != nullptr);
        a->ParentClass(root);
        kt_internal::runOutOfStampsAfter(left);
        EXPECT_EQ(c->FullName(), "demo.root." + name + ".b.c") << left;
        {
            kt_test::StderrCapture capture;
            a->ParentClass(c);
            EXPECT_NE(capture.text().find("its own ancestor"), std::string::npos) << left;
        }
        EXPECT_EQ(a->ParentClass(), root) << left;
        // A lookup checks the cached names first.
        name += "x";
        a->Name(name.c_str());
        EXPECT_EQ(FindObject(("demo.root." + name + ".b.c").c_str()), c) << left;
    }
    kt_internal::deleteObjectsBelow(root);
    delete root;
}

TEST_F(ObjectTree, DeletingBelowAnObjectTakesItsOwnDescendantsNotItsNamesakes)
{
    Ketrel *twin = make("twin"), *namesake = make("twin");
    Ketrel *a = make("a", twin), *deep = make("deep", a);
    Ketrel *other = make("a", namesake);
    Ketrel *otherDeep = make("deep", other);
    WithMember *with = new WithMember;      // its member must not be freed
    with->ParentClass(a);
    Owner *owner = new Owner("owner");      // deletes a part that is listed too
    owner->ParentClass(twin);
    owner->part = make("part", twin);
    Container *container = new Container("container");   // deletes below itself
    container->ParentClass(deep);
    Ketrel *inContainer = make("x", container);
    make("y", inContainer);

    Ketrel held("held");                    // not made with new: detached
    held.ParentClass(twin);
    Ketrel *inHeld = make("inner", &held);  // belongs to the held object
    std::unique_ptr<Ketrel[]> array(new Ketrel[2]);
    array[1].ParentClass(a);

    kt_internal::deleteObjectsBelow(twin);
    EXPECT_TRUE(kt_internal::isRegistered(twin));
    // Below the name only the namesake's objects are left.
    EXPECT_EQ(Ketrel::ScanObjects("demo.twin.", nullptr), other);
    EXPECT_EQ(Ketrel::ScanObjects("demo.twin.", other), otherDeep);
    EXPECT_EQ(Ketrel::ScanObjects("demo.twin.", otherDeep), nullptr);
    EXPECT_EQ(held.ParentClass(), nullptr);
    EXPECT_EQ(array[1].ParentClass(), nullptr);
    EXPECT_EQ(inHeld->ParentClass(), &held);
    EXPECT_STREQ(inHeld->FullName(), "demo.held.inner");
    delete inHeld;
}

TEST_F(ObjectTree, DeleteObjectTreeDetachesObjectsNotMadeWithNew)
{
    Ketrel *main = make("main");
    Ketrel held("held");
    held.ParentClass(main);
    Ketrel member("member");                // lies in the held object
    member.ParentClass(&held);
    Ketrel *made = make("made", &held);     // by name, below the path
    WithMember *with = new WithMember;
    with->ParentClass(main);

    DeleteObjectTree("demo.main", 1);
    EXPECT_EQ(FindObject("demo.main"), main);
    EXPECT_FALSE(kt_internal::isRegistered(made));
    EXPECT_EQ(held.ParentClass(), nullptr);
    EXPECT_EQ(member.ParentClass(), &held);
    EXPECT_EQ(FindObject("demo.held.member"), &member);
    EXPECT_EQ(Ketrel::ScanObjects("demo.main.", nullptr), nullptr);

    // The path object itself, not made with new, is detached as well.
    Ketrel top("top");
    top.ParentClass(main);
    DeleteObjectTree("demo.main.top", 0);
    EXPECT_EQ(top.ParentClass(), nullptr);
}

TEST_F(ObjectTree, LookupsRightAfterARenameFindTheRenamedObject)
{
    Ketrel *main = make("main");
    Ketrel *ok = make("ok", main);
    make("other", main);
    EXPECT_STREQ(ok->FullName(), "demo.main.ok");

    // Each lookup gets a full name that its own change check drops.
    ok->Name("yes");
    EXPECT_EQ(FindObject(ok->FullName()), ok);
    main->Name("top");
    EXPECT_EQ(FindObject(main->FullName(), "yes"), ok);
    ok->Name("scan");
    EXPECT_EQ(Ketrel::ScanObjects(ok->FullName(), nullptr), ok);
    ok->Name("gone");
    DeleteObjectTree(ok->FullName(), 0);
    EXPECT_FALSE(kt_internal::isRegistered(ok));
    EXPECT_NE(FindObject("demo.top.other"), nullptr);
}

// Objects of one class are named alike along their constructors, the later
// ones without the work of the first: a lookup that several of them answer
// finds the one named first, and any rename, of either kind, makes an
// object the newest of its name.
TEST_F(ObjectTree, AmongNamesakesALookupFindsTheOneNamedFirst)
{
    struct Step {
        const char *what;
        int renamed;        // index of the object renamed, or -1
        std::vector<const char *> names;
        int found;          // index of the object FindObject(".c") answers
    };
    // Every object goes through the chain a, b, c, as a class hierarchy's
    // constructors name it; the first made its type list, the others reuse
    // it, as the second and third reuse the first's renames.  No lookup
    // comes before the first rename.
    const Step steps[] = {
        {"the first renamed away and back", 0, {"x", "c"}, 1},
        {"the second the same way after it", 1, {"x", "c"}, 2},
        {"the third the same way after it", 2, {"x", "c"}, 0},
        {"the first named by a new chain", 0, {"a", "b", "c"}, 1},
    };
    std::vector<Ketrel *> objects;
    for (int i = 0; i < 3; i++) {
        Ketrel *o = make("a");
        o->Name("b");
        o->Name("c");
        objects.push_back(o);
    }
    for (const Step &step : steps) {
        if (step.renamed >= 0)
            for (const char *name : step.names)
                objects[step.renamed]->Name(name);
        EXPECT_EQ(FindObject(".c"), objects[step.found]) << step.what;
        EXPECT_EQ(FindObject("demo", ".c"), objects[step.found]) << step.what;
        for (Ketrel *o : objects) {
            EXPECT_STREQ(o->Name(), "c") << step.what;
            EXPECT_STREQ(o->FullName(), "demo.c") << step.what;
        }
    }
}

// Full names, the change check, the cycle check and deletion walk the chain
// without recursion and each object once; a quadratic step would not end
// within the test's time limit.
TEST_F(ObjectTree, AHundredThousandNestedObjectsWork)
{
    const size_t depth = 100000;
    Ketrel *root = make("root");
    Ketrel *bottom = root;
    for (size_t i = 0; i < depth; i++)
        bottom = make("n", bottom);
    std::string name = bottom->FullName();
    EXPECT_EQ(name.size(), strlen("demo.root") + 2 * depth);
    EXPECT_EQ(name.rfind("demo.root.n.n.", 0), 0u);

    root->Name("top");
    EXPECT_EQ(FindObject("demo.absent"), nullptr);      // runs the change check
    name = bottom->FullName();
    EXPECT_EQ(name.rfind("demo.top.n.n.", 0), 0u);
    EXPECT_EQ(name.size(), strlen("demo.top") + 2 * depth);

    {
        kt_test::StderrCapture capture;
        root->ParentClass(bottom);
        EXPECT_NE(capture.text().find("its own ancestor"), std::string::npos);
    }
    EXPECT_EQ(root->ParentClass(), nullptr);

    kt_internal::deleteObjectsBelow(root);
    EXPECT_EQ(Ketrel::ScanObjects("demo.top.", nullptr), nullptr);
    EXPECT_STREQ(root->FullName(), "demo.top");
}

TEST_F(ObjectTree, ScanObjectsWalksAPrefixInCreationOrder)
{
    Ketrel *internals = make("internals");
    make("hidden", internals);
    Ketrel *main = make("main");
    Ketrel *a = make("a", main);
    Ketrel *other = make("other");
    Ketrel *b = make("b", main);

    std::string walked;
    for (Ketrel *o = Ketrel::ScanObjects("demo.main", nullptr); o; o = Ketrel::ScanObjects("demo.main", o))
        walked += std::string(o->FullName()) + " ";
    EXPECT_EQ(walked, "demo.main demo.main.a demo.main.b ");
    EXPECT_EQ(Ketrel::ScanObjects("demo.", a), other);
    EXPECT_EQ(Ketrel::ScanObjects(".main", nullptr), nullptr);
    EXPECT_EQ(Ketrel::ScanObjects("demo.internals", nullptr), nullptr);
    EXPECT_EQ(Ketrel::ScanObjects(nullptr, b), nullptr);
}

TEST_F(ObjectTree, ObjectExistsIsCheapUntilSomethingIsCreatedOrDeleted)
{
    Ketrel *a = make("a");
    Ketrel *b = make("b");
    EXPECT_TRUE(objectsChanged());
    resetObjectCheck();
    EXPECT_FALSE(objectsChanged());
    EXPECT_TRUE(objectExists(a));
    delete b;
    EXPECT_TRUE(objectsChanged());
    EXPECT_TRUE(objectExists(a));
    EXPECT_FALSE(objectExists(b));
    EXPECT_FALSE(objectExists(nullptr));
}

TEST_F(ObjectTree, ObjectExistsKnowsEveryObjectWhateverOrderOthersGoIn)
{
    // Enough objects to grow the table of live addresses several times, and
    // deletions in an order unrelated to creation, so that gaps open
    // anywhere among the addresses that remain.
    const size_t n = 5000;
    std::vector<Ketrel *> objects;
    for (size_t i = 0; i < n; i++)
        objects.push_back(make("o"));
    std::vector<bool> gone(n, false);
    for (size_t i = 0; i < n; i++) {
        size_t k = i * 7919 % n;
        if (k % 3) {
            delete objects[k];
            gone[k] = true;
        }
    }
    size_t wrong = 0;
    for (size_t i = 0; i < n; i++)
        wrong += objectExists(objects[i]) == gone[i];
    EXPECT_EQ(wrong, 0u);

    // The remaining ones go too, and new ones are known again.
    for (size_t i = 0; i < n; i++)
        if (!gone[i])
            delete objects[i];
    for (size_t i = 0; i < n; i++)
        wrong += objectExists(objects[i]);
    EXPECT_EQ(wrong, 0u);
    Ketrel *again = make("again");
    EXPECT_TRUE(objectExists(again));
}

TEST_F(ObjectTree, ResourcesAreFoundByFullNameThenByTypeNamesNewestFirst)
{
    Ketrel *main = make("main");
    Ketrel *ok = makeTyped("ok", main);
    // Each step adds a key that the lookup tries earlier than all before.
    struct Step {
        const char *key, *value;
    } steps[] = {
        {"demo.Xdisplay.order1", "display"},
        {"demo.Xcolors.order1", "colors"},
        {"demo.gadget.order1", "gadget"},
        {"demo.ok.order1", "name"},
        {"demo.main.ok.order1", "full"},
    };
    EXPECT_EQ(ok->GetResource("order1"), nullptr);
    for (const Step &s : steps) {
        setResource(s.key, s.value);
        EXPECT_STREQ(ok->GetResource("order1"), s.value) << s.key;
    }
    // The same object without a program object only tries its full name.
    kt_internal::setProgramObject(nullptr);
    setResource("demo.gadget.order2", "typed");
    EXPECT_EQ(ok->GetResource("order2"), nullptr);
    setResource("main.ok.order2", "full");
    EXPECT_STREQ(ok->GetResource("order2"), "full");
}

// A name that no entry ends with finds nothing; entries ending with the
// class of the name's last component still answer, and so do entries
// stored or merged after a lookup found nothing.
TEST_F(ObjectTree, ResourceLookupFindsEntriesByTheirLastComponent)
{
    Ketrel *solo = make("solo");
    EXPECT_EQ(solo->GetResource("lastpart"), nullptr);
    setResource("demo.solo.solo", "class");     // "lastpart" under demo.solo has the class "solo"
    EXPECT_STREQ(solo->GetResource("lastpart"), "class");
    Ketrel *later = make("later");
    EXPECT_EQ(later->GetResource("merged"), nullptr);
    kt_internal::mergeResourceSources("demo.later.merged: merged", nullptr);
    EXPECT_STREQ(later->GetResource("merged"), "merged");
}

// The resource name is read anew at every lookup: a buffer that held one
// name and now holds another, or a name with bindings, is not taken for
// what it held before.
TEST_F(ObjectTree, ResourceLookupReadsTheNameInTheBufferEachTime)
{
    setResource("demo.main.width", "wide");
    setResource("demo.main.height", "tall");
    setResource("demo.main.sub.width", "sub");
    Ketrel *main = make("main");
    char name[32];
    const char *steps[][2] = {
        {"width", "wide"}, {"height", "tall"}, {"sub.width", "sub"}, {"width", "wide"},
        {"widt", nullptr}, {"width", "wide"},
    };
    for (const auto &step : steps) {
        snprintf(name, sizeof name, "%s", step[0]);
        const char *got = main->GetResource(name);
        EXPECT_EQ(got ? std::string(got) : "<none>", step[1] ? step[1] : "<none>") << step[0];
    }
}

// An object's lookup finds what a query of its joined key text finds, for
// names and resource texts with empty parts, bindings and wildcards.
TEST_F(ObjectTree, ResourceLookupMatchesTheQueryOfTheJoinedKey)
{
    const char *entries[][2] = {
        {"demo.main.width", "main"},          {"demo*width", "loose"},
        {"demo.main.ok.sub.width", "sub"},    {"Ketrel.demo.gadget.depth", "class"},
        {"demo.gadget.depth.", "trailing"},   {"demo.main.ok.", "empty"},
        {"demo*height", "height"},            {"*gadget*colour", "any"},
        // Wildcards and class names competing with the entries above.
        {"?.main.ok.colour", "wildcard"},     {"demo.?.?.shade", "two wild"},
        {"Ketrel.demo.gadget.shade", "class"}, {"Ketrel.?.main.height", "class and wild"},
        // The class of a name's last component is the component before it.
        {"demo.Xcolors.Xcolors", "last class"}, {"demo.main.main", "own name as class"},
        // A '?' as the last component: the lookup agrees with Xrm on it.
        {"demo.main.ok.?", "any last"},
    };
    for (const auto &e : entries)
        setResource(e[0], e[1]);
    Ketrel *main = make("main");
    Ketrel *blank = make("", main);         // full name "demo.main."
    const TypedObject objects[] = {
        {main, {"main"}},
        {blank, {""}},
        {makeTyped("ok", main), {"ok", "gadget", "Xcolors", "Xdisplay"}},
        {makeTyped("", blank), {"", "gadget", "Xcolors", "Xdisplay"}},
    };
    const char *resources[] = {"width", "sub.width", "*width", ".width", "width.", "", "depth",
                               "depth.", "..height", "colour", "a*b.colour", "shade",
                               "size" /* no entry ends with it */};
    int found = 0;
    auto check = [&](const TypedObject &o, const char *res) { found += expectLookupOfJoinedKey(o, res); };
    // Each object's lookups in a row, then the objects taking turns, as
    // handling one event asks a button, its window and the button again.
    for (const TypedObject &o : objects)
        for (const char *res : resources)
            check(o, res);
    for (const char *res : resources)
        for (const TypedObject &o : objects)
            check(o, res);
    EXPECT_GT(found, 20);
}

// An entry of "*" and the resource alone answers every object's lookup of
// it at once; another entry ending with the name, or with a class the
// object's names give it, takes its part as in the query of the key.
TEST_F(ObjectTree, AnEntryForEveryObjectAnswersAsTheQueryOfTheJoinedKey)
{
    const char *entries[][2] = {
        {"*flavour", "everywhere"},   {"*size", "big"},
        {"demo.main.size", "small"},  {"*gadget.size", "typed"},
        {"*hue.tone", "other name"},  {"demo*tone", "loose below the program"},
    };
    for (const auto &e : entries)
        setResource(e[0], e[1]);
    Ketrel *main = make("main");
    Ketrel *deep = main;
    for (int i = 0; i < 12; i++)
        deep = make("level", deep);
    const TypedObject objects[] = {
        {main, {"main"}},
        {make("", main), {""}},
        {deep, {"level"}},
        {makeTyped("ok", main), {"ok", "gadget", "Xcolors", "Xdisplay"}},
        {makeTyped("ok", deep), {"ok", "gadget", "Xcolors", "Xdisplay"}},
    };
    const char *resources[] = {"flavour", "size", "tone", "hue", "colour"};
    int found = 0;
    for (const TypedObject &o : objects)
        for (const char *res : resources)
            found += expectLookupOfJoinedKey(o, res);
    EXPECT_EQ(found, 15);
    EXPECT_STREQ(deep->GetResource("flavour"), "everywhere");

    // A later entry of its own for one object ends the answer for all.
    setResource("demo.main.flavour", "own");
    for (const TypedObject &o : objects)
        expectLookupOfJoinedKey(o, "flavour");
    EXPECT_STREQ(main->GetResource("flavour"), "own");
    EXPECT_STREQ(deep->GetResource("flavour"), "everywhere");
}

// Databases where the answer for one more component cannot be found from
// the entries that match the name before it: wildcards, and loose entries
// whose parts match a component by its name at one level and by its class
// (the name before it) at the next.
TEST_F(ObjectTree, WildcardsAndLooseEntriesAnswerAsTheQueryOfTheJoinedKey)
{
    program->Name("prog");
    struct Case {
        const char *object;
        const char *res;
        std::vector<const char *> entries;
        const char *expected;
    } cases[] = {
        {"res1", "zz", {"*?.res1", "*?*x"}, "v0"},
        {"b", "x", {"*?*res1", "*?.b"}, "v1"},
        {"res2", "res2", {"*prog*c", "*prog.res2"}, "v1"},
    };
    for (const Case &c : cases) {
        kt_internal::resetResourcesForTests();
        Ketrel *o = make(c.object);
        for (size_t i = 0; i < c.entries.size(); i++)
            setResource(c.entries[i], ("v" + std::to_string(i)).c_str());
        const TypedObject typed{o, {c.object}};
        EXPECT_TRUE(expectLookupOfJoinedKey(typed, c.res));
        EXPECT_STREQ(o->GetResource(c.res), c.expected) << c.object << " / " << c.res;
        delete o;
    }
}

// Random trees and databases, the entries stored after the objects exist
// and between lookups: every lookup finds what the query of the joined key
// finds, and a set of names tells "nothing found" only where that query
// finds nothing.  The words are few, so that entries, names, types and
// resources meet often, with '?' and both bindings at every place.
TEST_F(ObjectTree, RandomDatabasesAnswerAsTheQueryOfTheJoinedKey)
{
    program->Name("prog");
    static const char *const words[] = {"prog", "a", "b", "c", "x", "res1", "res2", "Ketrel"};
    constexpr int kWords = sizeof words / sizeof words[0];
    static const char *const resources[] = {"res1", "res2", "x", "a", "zz", "prog"};
    kt_internal::ResourceSet set{"res1", "res2", "x", "a", "zz", "prog"};
    std::uint32_t seed = 20240611u;
    auto random = [&seed](int n) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<int>(seed % static_cast<std::uint32_t>(n));
    };
    int checks = 0, found = 0;
    for (int round = 0; round < 600; round++) {
        kt_internal::resetResourcesForTests();
        // A tree of up to five levels below the program; some objects
        // carry type names before their own.
        std::vector<TypedObject> objects;
        std::vector<int> depth;
        for (int i = 0; i < 10; i++) {
            const int parent = objects.empty() || random(4) == 0 ? -1 : random(static_cast<int>(objects.size()));
            if (parent >= 0 && depth[parent] >= 5)
                continue;
            TypedObject o{new Ketrel(), {}};
            for (int t = random(8) == 0 ? -1 : random(3); t >= 0; t--) {
                const char *name = words[random(kWords - 1)];
                o.object->Name(name);
                o.types.insert(o.types.begin(), name);
            }
            if (parent >= 0)
                o.object->ParentClass(objects[parent].object);
            objects.push_back(o);
            depth.push_back(parent >= 0 ? depth[parent] + 1 : 1);
        }
        for (int batch = 0; batch < 3; batch++) {
            for (int e = random(4) + 1; e > 0; e--) {
                std::string entry;
                for (int n = random(5) + 1; n > 0; n--) {
                    entry += random(2) ? "*" : ".";
                    entry += random(4) == 0 ? "?" : words[random(kWords)];
                }
                if (entry[0] == '.' && random(2))
                    entry.erase(0, 1);
                setResource(entry.c_str(), ("v" + std::to_string(round) + "_" + std::to_string(batch) + "_" +
                                            std::to_string(e)).c_str());
            }
            for (const TypedObject &o : objects) {
                const std::uint64_t absent = set.absentFor(o.object);
                for (int r = 0; r < 6; r++) {
                    const bool value = expectLookupOfJoinedKey(o, resources[r]);
                    EXPECT_FALSE(value && (absent >> r & 1)) << o.object->FullName() << " / " << resources[r];
                    found += value;
                    checks++;
                }
            }
            if (HasFailure())
                return;
        }
        for (const TypedObject &o : objects)
            delete o.object;
    }
    EXPECT_GT(found, checks / 20) << "the databases answer often enough to compare";
}

// Lookups of one object in a row may reuse its split names; every change
// of a name they are built from is seen by the next lookup.
TEST_F(ObjectTree, ResourceLookupFollowsNameChanges)
{
    setResource("demo.main.ok.size", "full");
    setResource("demo.main.moved.size", "renamed");
    setResource("demo.top.moved.size", "new parent");
    setResource("prog.gadget.size", "new program name");
    setResource("demo.Xdisplay.size", "first type");
    setResource("demo.later.size", "later type");
    setResource("prog.top.child.size", "under top");
    setResource("prog.top2.child.size", "under the renamed top");
    Ketrel *main = make("main");
    Ketrel *top = make("top");
    Ketrel *ok = make("ok", main);
    Ketrel *others[] = {make("ok", make("side")), make("gadget"), make("third"), make("fourth")};
    struct Step {
        std::function<void()> change;
        const char *expected;
    } steps[] = {
        {[] {}, "full"},
        {[&] { ok->Name("moved"); }, "renamed"},
        {[&] { ok->ParentClass(top); }, "new parent"},
        {[&] { main->Name("elsewhere"); ok->ParentClass(main); }, nullptr},
        {[&] {
             delete ok;
             ok = new Ketrel("Xdisplay");
         },
         "first type"},
        {[&] { ok->Name("later"); }, "later type"},
        {[&] {
             ok->Name("gadget");
             program->Name("prog");
         },
         "new program name"},
        {[&] {
             ok->Name("child");
             ok->ParentClass(top);
         },
         "under top"},
        // A renamed parent reaches the child's name at the next change check.
        {[&] {
             top->Name("top2");
             FindObject("prog");
         },
         "under the renamed top"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        steps[i].change();
        // Other objects asked in between keep names of their own; after
        // every second step they are more than the names kept.
        for (size_t k = 0; k < (i % 2 ? 4 : 2); k++)
            others[k]->GetResource("size");
        const char *got = ok->GetResource("size");
        EXPECT_STREQ(got, steps[i].expected) << "step " << i;
    }
}

// Lookups build a full name without keeping it, yet never take away a name
// the object keeps: a pointer FullName gave stays good and right across
// lookups, and names built before and after changes are the current ones.
TEST_F(ObjectTree, LookupsLeaveKeptFullNamesAloneAndSeeEveryChange)
{
    setResource("demo.main.ok.size", "under main");
    setResource("demo.top.ok.size", "under top");
    Ketrel *main = make("main");
    Ketrel *top = make("top");
    Ketrel *ok = make("ok", main);
    struct Step {
        std::function<void()> change;
        bool keep;              // FullName asked before the lookup
        const char *expected;
        const char *fullname;
    } steps[] = {
        {[] {}, false, "under main", "demo.main.ok"},
        {[] {}, true, "under main", "demo.main.ok"},
        {[&] { ok->ParentClass(top); }, false, "under top", "demo.top.ok"},
        {[&] { ok->ParentClass(main); }, true, "under main", "demo.main.ok"},
        {[&] { main->Name("side"); FindObject("demo"); }, false, nullptr, "demo.side.ok"},
        {[&] { main->Name("main"); FindObject("demo"); }, true, "under main", "demo.main.ok"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        steps[i].change();
        const char *kept = steps[i].keep ? ok->FullName() : nullptr;
        EXPECT_STREQ(ok->GetResource("size"), steps[i].expected) << "step " << i;
        EXPECT_STREQ(ok->FullName(), steps[i].fullname) << "step " << i;
        if (kept) {
            EXPECT_EQ(kept, ok->FullName()) << "step " << i;
        }
    }
}

// A set of resource names tells "nothing found" for an object only where
// each of its lookups finds nothing, and follows every change of the
// database and of the names: entries ending with a name of the set, with
// a class of the object, merged sources, a renamed program.
TEST_F(ObjectTree, ResourceSetsTellNothingFoundOnlyWhereEveryLookupFindsNothing)
{
    const char *names[] = {"weight", "locked"};
    kt_internal::ResourceSet set{"weight", "locked"};
    Ketrel *main = make("main");
    Ketrel *objects[] = {makeTyped("ok", main), makeTyped("other", main), make("plain", main)};
    struct Step {
        std::function<void()> change;
        bool none[3];       // expected for each object
    } steps[] = {
        {[] {}, {true, true, true}},
        {[] { setResource("demo.main.ok.width", "1"); }, {true, true, true}},
        {[] { setResource("demo.main.ok.weight", "2"); }, {false, false, false}},
        {[] { kt_internal::mergeResourceSources(nullptr, nullptr); }, {false, false, false}},
    };
    auto check = [&](size_t step, const bool *expected) {
        for (size_t o = 0; o < 3; o++) {
            bool found = false;
            for (const char *name : names)
                found = found || objects[o]->GetResource(name) != nullptr;
            bool none = set.noneFor(objects[o]);
            EXPECT_EQ(none, expected[o]) << "step " << step << ", object " << o;
            EXPECT_FALSE(none && found) << "step " << step << ", object " << o;
        }
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        steps[i].change();
        check(i, steps[i].none);
    }
    EXPECT_STREQ(objects[0]->GetResource("weight"), "2");
}

// The same, where an entry ends with a class of the object rather than a
// name of the set, or only under another program name.
TEST_F(ObjectTree, ResourceSetsFollowClassEntriesAndTheProgramName)
{
    kt_internal::ResourceSet set{"weight"};
    Ketrel *ok = makeTyped("ok", make("main"));
    struct Step {
        std::function<void()> change;
        bool none;
        const char *value;
    } steps[] = {
        {[] {}, true, nullptr},
        {[] { setResource("prog.gadget.weight", "under prog"); }, false, nullptr},
        {[&] { program->Name("prog"); }, false, "under prog"},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        steps[i].change();
        EXPECT_EQ(set.noneFor(ok), steps[i].none) << "step " << i;
        EXPECT_STREQ(ok->GetResource("weight"), steps[i].value) << "step " << i;
    }
    // An entry that ends with a class of the object's names: "Xcolors" is
    // the class a one-component resource of demo.Xcolors is looked up by.
    Ketrel *fresh = makeTyped("fresh", make("side"));
    kt_internal::ResourceSet unrelated{"shade"};
    program->Name("demo");
    EXPECT_TRUE(unrelated.noneFor(fresh));
    setResource("demo.Xcolors.Xcolors", "by class");
    EXPECT_FALSE(unrelated.noneFor(fresh));
    EXPECT_STREQ(fresh->GetResource("shade"), "by class");
}

TEST_F(ObjectTree, SetResourceBuildsKeysFromTheFullName)
{
    Ketrel *ok = make("ok", make("main"));
    ok->SetResource("width", "1");
    ok->SetResource(".height", "2");
    ok->SetResource("*depth", "3");
    EXPECT_STREQ(getResource("demo.main.ok.width", nullptr), "1");
    EXPECT_STREQ(getResource("demo.main.ok.column.height", nullptr), "2");   // demo.main.ok*height
    EXPECT_STREQ(getResource("demo.other.thing.depth", nullptr), "3");       // demo**depth
    EXPECT_EQ(getResource("other.depth", nullptr), nullptr);
    EXPECT_STREQ(ok->GetResource("width"), "1");
}

TEST(Resources, LongValuesAreCutTo999Characters)
{
    std::string value(1500, 'v');
    setResource("long.value", value.c_str());
    EXPECT_EQ(std::string(getResource("long.value", nullptr)), value.substr(0, 999));
}

TEST_F(ObjectTree, ClassViewListsEveryObject)
{
    char dir[] = "/tmp/kt_classview.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/view";
    prgname = const_cast<char *>("demo");
    Ketrel *main = makeTyped("main", program);
    Ketrel *anon = new Ketrel();
    anon->ParentClass(main);

    kt_test::StderrCapture capture;
    writeObjectTree(path.c_str());
    EXPECT_EQ(capture.text(), "Class view saved\n");
    EXPECT_EQ(kt_test::readFile(path),
              "## Ketrel objects list file\n#version: 1.0\n#program: demo\n#objects: 3\n"
              "object:\ndemo\nPdemo\n>demo\nH29\nendobject\n"
              "object:\nmain\nPdemo.main\n>Xdisplay>Xcolors>gadget>main\nH22\nendobject\n"
              "object:\nunnamed\nPdemo.main\nH-1\nendobject\n");
    prgname = nullptr;
    unlink(path.c_str());
    rmdir(dir);
}

TEST_F(ObjectTree, ClassViewNeverWritesThroughAPlantedLink)
{
    char dir[] = "/tmp/kt_classview.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string victim = std::string(dir) + "/victim", path = std::string(dir) + "/view";
    FILE *f = fopen(victim.c_str(), "w");
    fputs("precious\n", f);
    fclose(f);
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

    kt_test::StderrCapture capture;
    writeObjectTree(path.c_str());
    EXPECT_EQ(capture.text(), "Class view saved\n");
    EXPECT_EQ(kt_test::readFile(victim), "precious\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(kt_test::readFile(path).rfind("## Ketrel objects list file\n", 0), 0u);

    std::string missing = std::string(dir) + "/no/such/dir/view";
    kt_test::StderrCapture failure;
    writeObjectTree(missing.c_str());
    EXPECT_EQ(failure.text(), "Can't save class view as " + missing + "\n");

    unlink(path.c_str());
    unlink(victim.c_str());
    rmdir(dir);
}

TEST_F(ObjectTree, ClassViewAndRunTimeResourcesGoToFixedNamesInTmp)
{
    std::string name = "kttest" + std::to_string(getpid());
    program->Name(name.c_str());
    make("ok")->SetResource("colour", "blue");
    std::string base = "/tmp/Ketrel_" + name;
    {
        kt_test::StderrCapture capture;
        writeObjectTree();
        EXPECT_EQ(capture.text(), "Class view saved\n");
    }
    EXPECT_NE(kt_test::readFile(base + ".Ktobjf").find("P" + name + ".ok\n"), std::string::npos);
    EXPECT_NE(kt_test::readFile(base + ".resbase").find(name + ".ok.colour:\tblue"), std::string::npos);
    unlink((base + ".Ktobjf").c_str());
    unlink((base + ".resbase").c_str());
}

TEST(Hashing, NameHashFollowsTheRegistryFormula)
{
    struct Case {
        const char *name;
        int bucket;
    } cases[] = {
        {"ab", 8},      // 2, +98, +98+66 = 264
        {"ok", 40},     // 2, +112, +107+75 = 296
        {"main", 22},   // 4, +110, +162, +106, +110+234 = 726
        {"demo", 29},   // 4, +101, +101+69, +110, +111+3*79 = 733
        {"\xff", 1},    // signed: 1, +(-1)+1
        {"a\xff", 34},  // 2, +98, +(-1)+1*(-1) = 98
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(calcHash(c.name), c.bucket) << c.name;
}

TEST(Naming, SplitNameCopiesOneComponentIntoA200ByteBuffer)
{
    struct Case {
        const char *name;
        int n;
        std::string component;
    } cases[] = {
        {"demo.main.ok", 0, "demo"}, {"demo.main.ok", 2, "ok"}, {"demo.main.ok", 3, ""},
        {"demo..ok", 1, ""},          {"single", 0, "single"},  {"", 0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitName(c.name, c.n), c.component) << c.name << " " << c.n;

    std::string longname = "a." + std::string(250, 'x');
    EXPECT_EQ(std::string(splitName(longname.c_str(), 1)), std::string(199, 'x'));

    char dotted[] = "demo.main.ok";
    EXPECT_EQ(splitLastName(dotted), dotted + 10);
    EXPECT_STREQ(splitLastName("plain"), "plain");
}

TEST_F(ObjectTree, HashDiagnosticCountsTheAddressTable)
{
    make("a");
    make("b");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ohashtest(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string header;
    for (int i = 0; i < 64; i++) {
        char cell[16];
        snprintf(cell, sizeof cell, "%02d ", i);
        header += cell;
    }
    EXPECT_EQ(out.rfind(header + "\n", 0), 0u);
    EXPECT_NE(out.find("\n\n\nTotal items 3, Hash cells 64, Min fill 0, Max fill "), std::string::npos) << out;
}
