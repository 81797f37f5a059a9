/*
 * Checks a linked list that carries its own cursor: where the cursor rests after insertions,
 * removals and copies, which numeric code a refused call raises, and whether elements are deleted.
 * First, Last and At move the cursor as well as returning something, so the cases use them to set
 * the starting position and the order of calls matters. Raised errors are reduced to integers by
 * codeOf, and items reads a whole list back as a vector. The ownership cases count live objects in
 * a static counter, which they reset before use.
 */
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/list/nclist.h"
#include "testsupport/failingnew.h"

namespace {

// Gives 0 when f returns normally, so a comparison with a nonzero code also proves that something
// was raised. Exceptions of other types pass through to the test.
int codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const NCListError& e) {
        return e.Code();
    }
    return 0;
}

// Walks with the list's own cursor, so a call moves it; set the cursor again before testing a
// position.
template <class T>
std::vector<T> items(NCTList<T>& l)
{
    std::vector<T> out;
    for (NCLink* k = l.First(); k; k = l.Next())
        out.push_back(static_cast<NCTLink<T>*>(k)->Data());
    return out;
}

// Null becomes -1, so a step off the end can be compared like a value.
int dataOf(NCLink* l)
{
    return l ? static_cast<NCTLink<int>*>(l)->Data() : -1;
}

TEST(NCTList, EmptyList)
{
    NCTList<int> l;
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.Last(), nullptr);
    EXPECT_EQ(l.Next(), nullptr);
    EXPECT_EQ(l.Prev(), nullptr);
    EXPECT_EQ(l.RemoveCurrent(), nullptr);
    l.Clear();
    EXPECT_EQ(codeOf([&] { l.FirstItem(); }), 1);
    EXPECT_EQ(codeOf([&] { l.At(0); }), 3);
    EXPECT_EQ(codeOf([&] { l.Unsupported(0); }), 5);
    EXPECT_EQ(codeOf([&] { l.Append(static_cast<NCLink*>(nullptr)); }), 2);
}

TEST(NCTList, OneLink)
{
    NCTList<int> l;
    l.Append(7);
    NCLink* only = l.First();
    // The links form a ring, so a single link is its own neighbour. The list's Next still gives
    // null there: the end of a walk is not a null link.
    EXPECT_EQ(only->Next(), only);
    EXPECT_EQ(only->Prev(), only);
    EXPECT_EQ(l.Next(), nullptr);
    EXPECT_EQ(l.Prev(), nullptr);
    EXPECT_EQ(l.RemoveCurrent(), nullptr);
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
}

TEST(NCTList, RemovalMovesTheCursor)
{
    NCTList<int> two;
    two.Append(1);
    two.Append(2);
    two.Last();
    // The cursor moves on to the link after the removed one. After 2 that is 1, by way of the
    // ring, and 1 is then linked to itself.
    NCLink* other = two.RemoveCurrent();
    EXPECT_EQ(dataOf(other), 1);
    EXPECT_EQ(other->Next(), other);
    EXPECT_EQ(other->Prev(), other);
    EXPECT_EQ(two.Last(), other);

    NCTList<int> three;
    for (int v : {1, 2, 3})
        three.Append(v);
    three.Last();
    EXPECT_EQ(dataOf(three.RemoveCurrent()), 1);  // ring wraps to the head
    EXPECT_EQ(dataOf(three.Last()), 2);
    EXPECT_EQ(items(three), (std::vector<int>{1, 2}));
}

TEST(NCTList, InsertionsAndTheCursor)
{
    NCTList<int> l;
    l.Append(2);
    l.Append(3);
    l.First();
    l.InsertFirst(static_cast<NCLink*>(new NCTLink<int>(1)));  // cursor was on the head
    EXPECT_EQ(l.At(0), 1);

    // At(1) on 1, 2, 3 puts the cursor on 2. With 0 added in front the list is 0, 1, 2, 3, so Prev
    // gives 1.
    l.At(1);
    l.InsertFirst(static_cast<NCLink*>(new NCTLink<int>(0)));
    EXPECT_EQ(dataOf(l.Prev()), 1);  // cursor stayed on 2

    l.First();
    l.InsertBefore(static_cast<NCLink*>(new NCTLink<int>(-1)));
    EXPECT_EQ(dataOf(l.Next()), 1);  // cursor still on the old head
    EXPECT_EQ(dataOf(l.First()), -1);

    l.First();
    l.Append(4);
    EXPECT_EQ(dataOf(l.Next()), 0);  // Append left the cursor
    EXPECT_EQ(items(l), (std::vector<int>{-1, 0, 1, 2, 3, 4}));
}

TEST(NCTList, WalkEndsAndIndexing)
{
    NCTList<int> l;
    for (int v : {10, 20, 30})
        l.Append(v);
    l.Last();
    EXPECT_EQ(l.Next(), nullptr);
    // The repeated call shows that a failed step leaves the cursor on the tail, which is why Prev
    // then gives 20 and not 30.
    EXPECT_EQ(l.Next(), nullptr);
    EXPECT_EQ(dataOf(l.Prev()), 20);
    EXPECT_EQ(l.At(2), 30);
    EXPECT_EQ(dataOf(l.Next()), -1);  // cursor on the tail
    EXPECT_EQ(codeOf([&] { l.At(3); }), 3);
    l.At(1);
    // The comma operator runs Last first, so NextItem starts from the tail.
    EXPECT_EQ(codeOf([&] { l.Last(), l.NextItem(); }), 1);
    EXPECT_EQ(dataOf(l.Prev()), 20);  // a failed NextItem left the cursor
}

TEST(NCTList, ValueCopiesAreIndependent)
{
    NCTList<std::string> a;
    for (const char* s : {"one", "two", "three"})
        a.Append(std::string(s));
    // Starting from the head means that a null Next afterwards shows the copy itself moved the
    // source's cursor.
    a.First();
    NCTList<std::string> b(a);
    EXPECT_EQ(a.Next(), nullptr);  // source cursor ended on its last element
    b.At(0) = "changed";
    EXPECT_EQ(a.At(0), "one");
    EXPECT_EQ(items(b), (std::vector<std::string>{"changed", "two", "three"}));
    // Assignment that cleared the target before copying would lose all three elements here.
    b = b;
    EXPECT_EQ(b.Count(), 3);
}

// Constructors, the copying one included, add to alive and the destructor subtracts. Assignment
// leaves it alone because no object appears or goes.
struct Tracked {
    static int alive;
    int value = 0;
    Tracked() { ++alive; }
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { --alive; }
};
int Tracked::alive = 0;

TEST(NCPTList, OwnershipAndDeepCopies)
{
    Tracked::alive = 0;
    {
        // Declared before t1 and t2, so it is destroyed after them, still holding their addresses.
        // A list of plain pointers must not delete what they point to.
        NCTList<Tracked*> borrowed;
        Tracked t1(1), t2(2);
        borrowed.Append(&t1);
        borrowed.Append(&t2);
    }
    EXPECT_EQ(Tracked::alive, 0);

    auto* copy = new NCPTList<Tracked>();
    {
        NCPTList<Tracked> owning;
        for (int v : {1, 2, 3})
            owning.Append(new Tracked(v));
        EXPECT_EQ(Tracked::alive, 3);
        owning.At(1);
        // Takes out and deletes the element 2, leaving 1 and 3.
        owning.RemoveCurrent();
        EXPECT_EQ(Tracked::alive, 2);
        *copy = owning;
        // Two originals plus two newly made copies.
        EXPECT_EQ(Tracked::alive, 4);
        EXPECT_EQ(codeOf([&] { owning.Append(static_cast<Tracked*>(nullptr)); }), 2);
        EXPECT_EQ(codeOf([&] { owning.InsertFirst(static_cast<Tracked*>(nullptr)); }), 2);
        EXPECT_EQ(owning.Count(), 2);
        EXPECT_EQ(codeOf([&] { owning.Unsupported(1); }), 5);
    }
    EXPECT_EQ(Tracked::alive, 2);  // the copy keeps its own elements
    EXPECT_EQ(copy->At(0)->value, 1);
    EXPECT_EQ(copy->At(1)->value, 3);
    *copy = *copy;
    EXPECT_EQ(copy->Count(), 2);
    delete copy;
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(NCPTList, AnElementGivenWhenNoLinkCanBeHadIsNotLost)
{
    Tracked::alive = 0;
    NCPTList<Tracked> owning;
    for (bool first : {false, true}) {
        auto* element = new Tracked(7);
        // Armed once the element exists, so its own allocation cannot be the one that fails.
        failingnew::FailNth(sizeof(NCTLink<Tracked*>), 1);
        EXPECT_THROW(first ? owning.InsertFirst(element) : owning.Append(element), std::bad_alloc);
        failingnew::Disarm();
        // The list takes charge of the element even when the call throws, so it has already been
        // deleted and the caller must not delete it again.
        EXPECT_EQ(Tracked::alive, 0) << (first ? "InsertFirst" : "Append");
        EXPECT_EQ(owning.Count(), 0);
    }
}

}  // namespace
