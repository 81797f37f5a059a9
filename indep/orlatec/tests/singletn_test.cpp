/*
 * Checks when the shared instance is created and deleted, by counting constructions and
 * destructions and by comparing the pointers that different handles return. Handles with different
 * creators are shown to share one instance per type.
 */
#include "indep/orlatec/singletn.h"

#include <gtest/gtest.h>

namespace {

struct Service {
    static inline int made = 0;
    static inline int deleted = 0;
    Service() { ++made; }
    ~Service() { ++deleted; }
    int value = 7;
};

// A type of its own has its own handle count and instance, apart from those of Service. The value
// 99 instead of 7 shows which creator ran.
struct Counted : Service {};
struct OtherCreator {
    static Counted* Create() {
        auto* c = new Counted;
        c->value = 99;
        return c;
    }
};

TEST(Singleton, LivesFromFirstUseToLastHandle) {
    Service::made = Service::deleted = 0;
    {
        VSingletonServerT<Service> unused;  // no operator->: nothing made
    }
    EXPECT_EQ(Service::made, 0);
    // Kept on the heap so it can be destroyed before the second handle.
    auto* first = new VSingletonServerT<Service>;
    {
        VSingletonServerT<Service> second;
        EXPECT_EQ((*first)->value, 7);
        Service* instance = first->operator->();
        delete first;  // the second handle keeps it
        EXPECT_EQ(Service::deleted, 0);
        EXPECT_EQ(second.operator->(), instance);
    }
    EXPECT_EQ(Service::deleted, 1);
    // The count had fallen to zero, so this handle starts a new life and its first use makes a
    // second instance.
    VSingletonServerT<Service> third;
    third->value = 1;
    EXPECT_EQ(Service::made, 2);
}

TEST(Singleton, FlexHandlesShareTheStateOfTheirType) {
    VSingletonFlexServerT<Counted, OtherCreator> flex;
    VSingletonServerT<Counted> plain;
    EXPECT_EQ(flex->value, 99);  // made by the flexible handle's creator
    EXPECT_EQ(plain.operator->(), flex.operator->());
    // A copy counts as a handle too, which makes three with flex and plain.
    VSingletonServerT<Counted> copy(plain);
    EXPECT_EQ(VSingletonDataT<Counted>::count, 3);
}

}  // namespace
