// The pool that draws the bands: its size, and a band's drawing that fails.
// With the window tests: their leak check runs while cairo is still loaded.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "win/wingraph/bandpaint.h"

namespace {

TEST(BandPool, CountsTheProcessorsTheProcessMayUse) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(vProcessorsAllowed(), CPU_COUNT(&all));
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int allowed = vProcessorsAllowed();
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(allowed, 1);
}

// A band's drawing that throws ends neither the program nor the pool: the
// other bands draw, the exception reaches the one who waits, and the pool
// takes the next job.
TEST(BandPool, AFailingTaskReachesTheWaiterAndThePoolGoesOn) {
    VBandPool& pool = VBandPool::Get();
    const int count = 4 * pool.GetThreads();
    for (int failing : {0, count - 1}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(pool.Run(count,
                              [&](int i) {
                                  if (i == failing) throw std::runtime_error("band");
                                  ++ran;
                              }),
                     std::runtime_error);
        EXPECT_EQ(ran, count - 1);
    }

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    for (bool drawnBefore : {false, true}) {
        SCOPED_TRACE(drawnBefore ? "left after drawing" : "drawn as it comes");
        VBandRecording recording(image, 4);
        if (drawnBefore) cairo_paint(recording.Context());
        std::atomic<int> drawn{0};
        for (int k = 0; k < 40; ++k)
            recording.Defer([&, k](int band, cairo_t* cr) {
                if (band == 2 && k == 7) throw std::runtime_error("band");
                cairo_rectangle(cr, 0, 0, 40, 40);
                cairo_fill(cr);
                ++drawn;
            });
        EXPECT_THROW(recording.Render(), std::runtime_error);
        // The failing band stops there; the others draw all.
        EXPECT_EQ(drawn, 3 * 40 + 7);
    }
    cairo_surface_destroy(image);

    std::atomic<int> ran{0};
    pool.Run(count, [&](int) { ++ran; });
    EXPECT_EQ(ran, count);
}

}  // namespace
