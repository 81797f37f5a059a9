/*
 * Tests the three owning pointers and the null check that guards their access. Tracked counts its
 * live objects, so a test can tell when a pointer deletes, hands over or shares what it holds.
 * VXPointer and VXPointerArray delete on destruction and reassignment unless told not to, by their
 * own flag or a shared VXShouldDelete, while VXCountedPointer deletes with the last holder. Access
 * through an empty pointer throws VXInvalidPtr, whose text names the file and line.
 */
#include "indep/except/pointer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts live instances so a test can see exactly when one is deleted.
struct Tracked {
    explicit Tracked(int value = 0) : value(value) { ++alive; }
    virtual ~Tracked() { --alive; }
    int value;
    static inline int alive = 0;
};
struct Derived : Tracked {};

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::alive = 0; }
    // Runs after the locals of the test body are gone, so an object left over here is a leak, and
    // a negative count a double deletion.
    void TearDown() override { EXPECT_EQ(Tracked::alive, 0); }
};

template <class F>
std::string thrownText(F f) {
    try {
        f();
    } catch (const VXInvalidPtr& e) {
        return e.what();
    }
    return "<no throw>";
}

TEST_F(PointerTest, EmptyPointerAccessThrowsNullPointer) {
    VXPointer<Tracked> p;
    EXPECT_EQ(p.Get(), nullptr);
    std::string arrow = thrownText([&] { (void)p->value; });
    // Compares the start of the text only, since the line number inside the header may change.
    EXPECT_EQ(arrow.rfind("Assertion Failed: Null Pointer\r\nindep/except/pointer.h - line ", 0), 0u) << arrow;
    EXPECT_THROW((void)*p, VXInvalidPtr);
    VXPointerArray<char> a;
    EXPECT_THROW((void)a[0], VXInvalidPtr);
    VXCountedPointer<Tracked> c;
    EXPECT_THROW((void)c->value, VXInvalidPtr);
}

TEST_F(PointerTest, DeletesOnDestructionAndReassignment) {
    {
        VXPointer<Tracked> p(new Tracked(1));
        EXPECT_EQ(p->value, 1);
        p = new Tracked(2);
        EXPECT_EQ(Tracked::alive, 1);
        p = p.Get();  // the held object again: nothing is deleted
        EXPECT_EQ(p->value, 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
    {
        VXPointer<Tracked> p(new Derived);  // through the virtual destructor
    }
}

TEST_F(PointerTest, ReleaseHandsObjectToCaller) {
    Tracked* raw;
    {
        VXPointer<Tracked> p(new Tracked);
        // Release empties the pointer, so leaving the scope deletes nothing and the caller must do
        // it.
        raw = p.Release();
        EXPECT_EQ(p.Get(), nullptr);
    }
    EXPECT_EQ(Tracked::alive, 1);
    delete raw;
}

TEST_F(PointerTest, SharedFlagIsReadAtDeletion) {
    VXShouldDelete shared;
    shared.OwnsElements(false);
    auto* a = new Tracked;
    auto* b = new Tracked;
    {
        VXPointer<Tracked> pa(a, &shared);
        VXPointer<Tracked> pb(b, &shared);
        EXPECT_FALSE(pa.OwnsElements());
    }
    EXPECT_EQ(Tracked::alive, 2);
    {
        // The same two objects are wrapped again, as the first pair left them alive. The flag
        // turns true after the pointers are built and still takes effect, because it is read when
        // they are destroyed.
        VXPointer<Tracked> pa(a, &shared);
        VXPointer<Tracked> pb(b, &shared);
        shared.OwnsElements(true);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(PointerTest, OwnsElementsFalseDropsSharedFlag) {
    VXShouldDelete shared;
    auto* a = new Tracked;
    {
        VXPointer<Tracked> pa(a, &shared);
        // Setting the pointer's own flag cuts its link to the shared one, so the later change to
        // true no longer reaches it and the object has to be deleted by hand.
        pa.OwnsElements(false);
        shared.OwnsElements(true);
        EXPECT_FALSE(pa.OwnsElements());
    }
    EXPECT_EQ(Tracked::alive, 1);
    delete a;
}

TEST_F(PointerTest, ArrayIndexesAndDeletesWithArrayForm) {
    VXPointerArray<Tracked> a(new Tracked[3]);
    a[2].value = 7;
    EXPECT_EQ((*a).value, 0);
    EXPECT_EQ(a.Get()[2].value, 7);
    // The three old elements are deleted and two new ones made, which leaves 2 alive.
    a = new Tracked[2];
    EXPECT_EQ(Tracked::alive, 2);
}

TEST_F(PointerTest, CountedPointerLivesUntilLastHolder) {
    auto* first = new VXCountedPointer<Tracked>(new Tracked(5));
    VXCountedPointer<Tracked> second(*first);
    VXCountedPointer<Tracked> third;
    // All three holders now share the record of object 5, so deleting the first leaves it alive.
    third = second;
    delete first;
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(third->value, 5);
    second = new Tracked(6);  // shared record: this holder gets a record of its own
    EXPECT_EQ(third->value, 5);
    EXPECT_EQ(second->value, 6);
    EXPECT_EQ(Tracked::alive, 2);
    // Since second moved on to object 6, third is alone with object 5. That one is deleted and 7
    // is made, so the count stays at 2.
    third = new Tracked(7);  // sole holder: the old object goes
    EXPECT_EQ(Tracked::alive, 2);
    third = third.Get();
    EXPECT_EQ(third->value, 7);
}

TEST_F(PointerTest, CheckPtrNamesCallerAndKind) {
    Tracked t;
    EXPECT_EQ(VXCheckPtr(&t, "c.cpp", 1, kXKindNullPointer), &t);
    Tracked* none = nullptr;
    EXPECT_EQ(thrownText([&] { VXCheckPtr(none, "c.cpp", 12, kXKindNullPointer); }),
              "Assertion Failed: Null Pointer\r\nc.cpp - line 12");
    Tracked plain;
    Tracked* base = &plain;
    // The object is a plain Tracked, so the cast gives null and the check reports it under the
    // kind passed in.
    EXPECT_EQ(thrownText([&] { VXCheckPtr(dynamic_cast<Derived*>(base), "c.cpp", 13, kXKindBadCast); }),
              "Assertion Failed: Bad Cast\r\nc.cpp - line 13");
    // The call stands on the next line, hence the + 1; its position is picked up by a default
    // argument.
    int line = __LINE__ + 1;
    std::string here = thrownText([&] { VXCheckPtr(none); });
    EXPECT_NE(here.find("pointer_test.cpp - line " + std::to_string(line)), std::string::npos) << here;
}

}  // namespace
