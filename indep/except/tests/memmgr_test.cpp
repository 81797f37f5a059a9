#include "indep/except/memmgr.h"

#include <gtest/gtest.h>

#include <new>

#include "indep/except/xmsg.h"

namespace {

TEST(MemoryManagerTest, LongLivedInstanceInstallsHandler) {
    EXPECT_EQ(std::get_new_handler(), &vOutOfMemoryHandler);
}

TEST(MemoryManagerTest, FurtherInstanceArmsReserveOnce) {
    { VXMemoryManager arm(4096); }
    EXPECT_TRUE(VXMemoryManager::HasReserve());
    EXPECT_EQ(VXMemoryManager::ReserveSize(), 4096);
    EXPECT_EQ(std::get_new_handler(), &vOutOfMemoryHandler);

    // First failure: the reserve is given back and the allocation retried.
    EXPECT_NO_THROW(vOutOfMemoryHandler());
    EXPECT_FALSE(VXMemoryManager::HasReserve());
    // Second failure before re-arming: out of memory.
    try {
        vOutOfMemoryHandler();
        FAIL() << "no throw";
    } catch (const xalloc& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
        EXPECT_EQ(e.requested(), 0u);
    }
    { VXMemoryManager rearm(16384); }
    EXPECT_TRUE(VXMemoryManager::HasReserve());
    EXPECT_EQ(VXMemoryManager::ReserveSize(), 16384);
}

}  // namespace
