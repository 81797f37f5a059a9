#include "win/wingraph/bandpaint.h"

#include <algorithm>
#include <numeric>

#include <cairo-tee.h>

namespace {

// Beyond this the bands' recordings cost more than the cores win.
constexpr int kMostThreads = 8;

}  // namespace

VBandPool& VBandPool::Get() {
    static VBandPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads));
    return pool;
}

VBandPool::VBandPool(int threads) {
    for (int i = 1; i < threads; ++i) workers.emplace_back([this] { Work(); });
}

VBandPool::~VBandPool() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    started.notify_all();
    for (std::thread& t : workers) t.join();
}

int VBandPool::Take() { return next < count ? next++ : -1; }

void VBandPool::Run(int tasks, const std::function<void(int)>& work) {
    std::lock_guard<std::mutex> one(running);
    std::unique_lock<std::mutex> hold(lock);
    task = &work;
    count = tasks;
    next = done = 0;
    ++job;
    started.notify_all();
    for (int i; (i = Take()) >= 0;) {
        hold.unlock();
        work(i);
        hold.lock();
        ++done;
    }
    ended.wait(hold, [&] { return done == count; });
    task = nullptr;
    count = 0;
}

void VBandPool::Work() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        started.wait(hold, [&] { return stopping || job != seen; });
        if (stopping) return;
        seen = job;
        for (int i; (i = Take()) >= 0;) {
            const std::function<void(int)>& work = *task;
            hold.unlock();
            work(i);
            hold.lock();
            if (++done == count) ended.notify_all();
        }
    }
}

namespace {

// The rows of an RGB24 image from `top` on, as an image of their own at their place.
cairo_surface_t* rowsOf(cairo_surface_t* image, int top, int height) {
    const int stride = cairo_image_surface_get_stride(image);
    return cairo_image_surface_create_for_data(cairo_image_surface_get_data(image) + static_cast<ptrdiff_t>(top) * stride,
                                               CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(image), height,
                                               stride);
}

}  // namespace

// The context draws on a tee: its master, a view of the whole picture's size
// onto a one-pixel image, gives text the image's font options and clips
// nothing away early, and draws next to nothing; each band's recording keeps
// only what reaches the band. A band's playback covers all its rows, so it
// starts from what the image shows there.
VBandRecording::VBandRecording(cairo_surface_t* image, int count) : image(image) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    cairo_surface_flush(image);
    measure = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_surface_t* whole = cairo_surface_create_for_rectangle(measure, 0, 0, width, height);
    tee = cairo_tee_surface_create(whole);
    cairo_surface_destroy(whole);
    count = std::clamp(count, 1, std::max(height, 1));
    for (int i = 0; i < count; ++i) {
        Band band;
        band.top = height * i / count;
        band.height = height * (i + 1) / count - band.top;
        const cairo_rectangle_t extents{0, static_cast<double>(band.top), static_cast<double>(width),
                                        static_cast<double>(band.height)};
        band.recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
        // A copy of the rows of its own, not shared with the other bands' threads.
        cairo_surface_t* rows = rowsOf(image, band.top, band.height);
        cairo_t* cr = cairo_create(band.recording);
        cairo_set_source_surface(cr, rows, 0, band.top);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(rows);
        cairo_tee_surface_add(tee, band.recording);
        bands.push_back(band);
    }
    context = cairo_create(tee);
}

VBandRecording::~VBandRecording() {
    cairo_destroy(context);
    cairo_surface_destroy(tee);
    for (Band& band : bands) cairo_surface_destroy(band.recording);
    cairo_surface_destroy(measure);
}

std::vector<int> VBandRecording::GetEdges() const {
    std::vector<int> edges;
    for (const Band& band : bands) edges.push_back(band.top);
    edges.push_back(bands.back().top + bands.back().height);
    return edges;
}

void VBandRecording::Render(const std::vector<size_t>& work) const {
    cairo_surface_flush(tee);
    cairo_surface_flush(image);
    std::vector<size_t> order(bands.size());
    std::iota(order.begin(), order.end(), 0);
    if (work.size() == bands.size())
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return work[a] > work[b]; });
    VBandPool::Get().Run(static_cast<int>(bands.size()), [&](int i) {
        const Band& band = bands[order[i]];
        cairo_surface_t* rows = rowsOf(image, band.top, band.height);
        cairo_t* cr = cairo_create(rows);
        cairo_set_source_surface(cr, band.recording, 0, -band.top);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_finish(rows);
        cairo_surface_destroy(rows);
    });
    cairo_surface_mark_dirty(image);
}
