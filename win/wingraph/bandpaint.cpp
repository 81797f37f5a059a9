#include "win/wingraph/bandpaint.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include <cairo-tee.h>
#include <sched.h>

namespace {

// Beyond this the bands' recordings cost more than the cores win.
constexpr int kMostThreads = 8;

}  // namespace

int vProcessorsAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

VBandPool& VBandPool::Get() {
    static VBandPool pool(std::clamp(vProcessorsAllowed(), 1, kMostThreads));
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

void VBandPool::Launch(int tasks, std::function<void(int)> work) {
    running.lock();
    std::lock_guard<std::mutex> hold(lock);
    task = std::move(work);
    count = tasks;
    next = done = 0;
    ++job;
    started.notify_all();
}

void VBandPool::Join() {
    std::exception_ptr failed;
    {
        std::unique_lock<std::mutex> hold(lock);
        ended.wait(hold, [&] { return done == count; });
        count = 0;
        failed = std::exchange(failure, nullptr);
    }
    task = nullptr;
    running.unlock();
    if (failed) std::rethrow_exception(failed);
}

void VBandPool::RunTask(int i, const std::function<void(int)>& work, std::unique_lock<std::mutex>& hold) {
    hold.unlock();
    std::exception_ptr failed;
    try {
        work(i);
    } catch (...) {
        failed = std::current_exception();
    }
    hold.lock();
    if (failed && !failure) failure = failed;
}

void VBandPool::Run(int tasks, const std::function<void(int)>& work) {
    Launch(tasks, work);
    {
        std::unique_lock<std::mutex> hold(lock);
        for (int i; (i = Take()) >= 0;) {
            RunTask(i, work, hold);
            ++done;
        }
    }
    Join();
}

void VBandPool::Work() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        started.wait(hold, [&] { return stopping || job != seen; });
        if (stopping) return;
        seen = job;
        for (int i; (i = Take()) >= 0;) {
            RunTask(i, task, hold);
            if (++done == count) ended.notify_all();
        }
    }
}

VBandState VBandState::Of(cairo_t* context) {
    VBandState state;
    cairo_get_matrix(context, &state.matrix);
    state.op = cairo_get_operator(context);
    state.antialias = cairo_get_antialias(context);
    state.fillRule = cairo_get_fill_rule(context);
    state.tolerance = cairo_get_tolerance(context);
    state.lineWidth = cairo_get_line_width(context);
    state.miterLimit = cairo_get_miter_limit(context);
    state.cap = cairo_get_line_cap(context);
    state.join = cairo_get_line_join(context);
    state.source.reset(cairo_pattern_reference(cairo_get_source(context)), cairo_pattern_destroy);
    return state;
}

void VBandState::Apply(cairo_t* context) const {
    cairo_set_matrix(context, &matrix);
    cairo_set_operator(context, op);
    cairo_set_antialias(context, antialias);
    cairo_set_fill_rule(context, fillRule);
    cairo_set_tolerance(context, tolerance);
    cairo_set_line_width(context, lineWidth);
    cairo_set_miter_limit(context, miterLimit);
    cairo_set_line_cap(context, cap);
    cairo_set_line_join(context, join);
    if (source) cairo_set_source(context, source.get());
}

namespace {

// The rows of an RGB24 image from `top` on, as an image of their own at their place.
cairo_surface_t* rowsOf(cairo_surface_t* image, int top, int height) {
    const int stride = cairo_image_surface_get_stride(image);
    return cairo_image_surface_create_for_data(cairo_image_surface_get_data(image) + static_cast<ptrdiff_t>(top) * stride,
                                               CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(image), height,
                                               stride);
}

// The band's rows of the image as they are now onto its recording: a copy of
// its own, not shared with the other bands' threads.
void recordRows(cairo_surface_t* image, int top, int height, cairo_surface_t* recording) {
    cairo_surface_t* rows = rowsOf(image, top, height);
    cairo_t* cr = cairo_create(recording);
    cairo_set_source_surface(cr, rows, 0, top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(rows);
}

// A view of the picture's size onto a pixel of its own: it gives text the
// image's font options and clips nothing away early, and draws next to nothing.
cairo_surface_t* createPixelView(int width, int height, cairo_surface_t** pixel) {
    *pixel = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    return cairo_surface_create_for_rectangle(*pixel, 0, 0, width, height);
}

// The sum of `rowWork` over each band between `edges`.
std::vector<size_t> bandWork(const std::vector<size_t>& rowWork, const std::vector<int>& edges) {
    std::vector<size_t> work;
    for (size_t b = 0; b + 1 < edges.size(); ++b)
        work.push_back(std::accumulate(rowWork.begin() + edges[b], rowWork.begin() + edges[b + 1], size_t{0}));
    return work;
}

}  // namespace

std::vector<int> vBalancedBandEdges(int height, int count, const std::vector<size_t>& rowWork) {
    count = std::clamp(count, 1, std::max(height, 1));
    std::vector<int> edges(1, 0);
    for (int i = 1; i <= count; ++i) edges.push_back(height * i / count);
    if (rowWork.size() != static_cast<size_t>(height)) return edges;
    // One height while no band holds more than a thread's share of the work
    // (a thread takes two bands): narrower bands cut more lines into more strokes.
    const size_t total = std::accumulate(rowWork.begin(), rowWork.end(), size_t{0});
    const std::vector<size_t> work = bandWork(rowWork, edges);
    if (*std::max_element(work.begin(), work.end()) * static_cast<size_t>(count) <= 2 * total) return edges;
    edges.resize(1);
    // Each edge after the row where the work so far reaches its share, with
    // rows enough left for the bands after it.
    size_t sum = 0;
    int row = 0;
    for (int i = 1; i < count; ++i) {
        const size_t share = total * static_cast<size_t>(i) / static_cast<size_t>(count);
        const int last = height - (count - i);
        while (row < last && (row < edges.back() + 1 || sum + rowWork[row] <= share)) sum += rowWork[row++];
        edges.push_back(row);
    }
    edges.push_back(height);
    return edges;
}

// The context draws on a tee: its master is a pixel view, and each band's
// recording keeps only what reaches the band. Before them, an observer of the
// view sees each drawing first, to have the bands do what they were left
// before it. A band's playback covers all its rows, so it starts
// from what the image shows there.
VBandRecording::VBandRecording(cairo_surface_t* image, int count, const std::vector<size_t>& rowWork)
    : image(image) {
    const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
    cairo_surface_flush(image);
    cairo_surface_t* whole = createPixelView(width, height, &measure);
    tee = cairo_tee_surface_create(whole);
    observer = cairo_surface_create_observer(whole, CAIRO_SURFACE_OBSERVER_NORMAL);
    cairo_surface_destroy(whole);
    cairo_surface_observer_add_paint_callback(observer, BeforeDrawing, this);
    cairo_surface_observer_add_mask_callback(observer, BeforeDrawing, this);
    cairo_surface_observer_add_fill_callback(observer, BeforeDrawing, this);
    cairo_surface_observer_add_stroke_callback(observer, BeforeDrawing, this);
    cairo_surface_observer_add_glyphs_callback(observer, BeforeDrawing, this);
    cairo_tee_surface_add(tee, observer);
    edges = vBalancedBandEdges(height, count, rowWork);
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        Band band;
        band.top = edges[i];
        band.height = edges[i + 1] - band.top;
        const cairo_rectangle_t extents{0, static_cast<double>(band.top), static_cast<double>(width),
                                        static_cast<double>(band.height)};
        band.recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
        recordRows(image, band.top, band.height, band.recording);
        cairo_tee_surface_add(tee, band.recording);
        cairo_surface_t* view = createPixelView(width, height, &band.pixel);
        band.tee = cairo_tee_surface_create(view);
        cairo_surface_destroy(view);
        cairo_tee_surface_add(band.tee, band.recording);
        bands.push_back(band);
    }
    context = cairo_create(tee);
}

VBandRecording::~VBandRecording() {
    if (stream) EndStream();
    cairo_destroy(context);
    cairo_surface_destroy(tee);
    cairo_surface_destroy(observer);
    for (Band& band : bands) {
        cairo_surface_destroy(band.tee);
        cairo_surface_destroy(band.pixel);
        cairo_surface_destroy(band.recording);
    }
    cairo_surface_destroy(measure);
}

// Each band's drawing on its rows of the image, the pool's threads taking
// the bands by turns, each band's share in order: a thread takes what has
// come for a band no other thread holds, draws it, and looks again.
struct VBandRecording::Stream {
    struct Lane {
        cairo_surface_t* rows = nullptr;
        cairo_t* context = nullptr;
        size_t done = 0;  // of the items
        bool held = false;
        bool failed = false;  // its drawing threw: it draws no more
    };
    std::mutex lock;
    std::condition_variable more;
    std::deque<Deferred> items;  // kept where they are as more come
    std::vector<Lane> lanes;
    bool ending = false;
    std::exception_ptr failure;  // the first of the items'
    int sleeping = 0;
    size_t woken = 0;  // items there were when the sleepers were last woken
    size_t turn = 0;

    // Until the end, and then until nothing is left.
    void Draw() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            size_t lane = lanes.size();
            for (size_t k = 0; k < lanes.size() && lane == lanes.size(); ++k) {
                const size_t i = (turn + k) % lanes.size();
                if (!lanes[i].held && lanes[i].done < items.size()) lane = i;
            }
            if (lane == lanes.size()) {
                if (ending) return;
                ++sleeping;
                more.wait(hold);
                --sleeping;
                continue;
            }
            turn = lane + 1;
            Lane& l = lanes[lane];
            l.held = true;
            const size_t to = items.size();
            std::vector<const Deferred*> batch;
            for (size_t i = l.done; i < to; ++i) batch.push_back(&items[i]);
            hold.unlock();
            std::exception_ptr failed;
            try {
                if (!l.failed)
                    for (const Deferred* d : batch) (*d)(static_cast<int>(lane), l.context);
            } catch (...) {
                failed = std::current_exception();
            }
            hold.lock();
            if (failed) {
                l.failed = true;
                if (!failure) failure = failed;
            }
            l.done = to;
            l.held = false;
            if (sleeping > 0 && l.done < items.size()) more.notify_one();
        }
    }
};

// Woken for this many new items at least: a wake-up costs more than one.
constexpr size_t kItemsAWake = 16;

namespace {

// The recording whose stream holds the pool. Recordings are drawn on one
// thread, and one may stream while its owner goes on with other drawing
// (an area shown after the decorations painted after it).
VBandRecording* streaming = nullptr;

}  // namespace

void VBandRecording::TakePool() {
    if (streaming != nullptr && streaming != this) streaming->EndStream();
}

void VBandRecording::Defer(Deferred drawing) {
    VBandPool& pool = VBandPool::Get();
    if (drawnOn || pool.GetThreads() < 2) {
        deferred.push_back(std::move(drawing));
        return;
    }
    if (!stream) {
        TakePool();
        stream = std::make_unique<Stream>();
        for (const Band& band : bands) {
            Stream::Lane& lane = stream->lanes.emplace_back();
            lane.rows = rowsOf(image, band.top, band.height);
            cairo_surface_set_device_offset(lane.rows, 0, -band.top);
            lane.context = cairo_create(lane.rows);
        }
        pool.Launch(pool.GetThreads() - 1, [s = stream.get()](int) { s->Draw(); });
        streaming = this;
    }
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(stream->lock);
        stream->items.push_back(std::move(drawing));
        if (stream->sleeping > 0 && stream->items.size() >= stream->woken + kItemsAWake) {
            stream->woken = stream->items.size();
            wake = true;
        }
    }
    if (wake) stream->more.notify_all();
}

// This thread helps with what is left, then the pool's threads end.
void VBandRecording::EndStream() {
    {
        std::lock_guard<std::mutex> hold(stream->lock);
        stream->ending = true;
    }
    stream->more.notify_all();
    stream->Draw();
    try {
        VBandPool::Get().Join();
    } catch (...) {
        Keep(std::current_exception());
    }
    Keep(stream->failure);
    for (Stream::Lane& lane : stream->lanes) {
        cairo_destroy(lane.context);
        cairo_surface_finish(lane.rows);
        cairo_surface_destroy(lane.rows);
    }
    stream.reset();
    streaming = nullptr;
    cairo_surface_mark_dirty(image);
}

void VBandRecording::Keep(std::exception_ptr failed) {
    if (failed && !failure) failure = std::move(failed);
}

void VBandRecording::DrawDeferred(int i, cairo_t* on) const {
    for (const Deferred& drawing : deferred) drawing(i, on);
}

// What the bands were left goes into their recordings (drawn on the rows,
// the rows as they are now), so that the drawing under way comes after it.
void VBandRecording::BeforeDrawing(cairo_surface_t*, cairo_surface_t*, void* self) {
    VBandRecording& recording = *static_cast<VBandRecording*>(self);
    recording.drawnOn = true;
    if (recording.stream) {
        recording.EndStream();
        for (const Band& band : recording.bands) recordRows(recording.image, band.top, band.height, band.recording);
    }
    if (recording.deferred.empty()) return;
    recording.TakePool();
    try {
        VBandPool::Get().Run(static_cast<int>(recording.bands.size()), [&](int i) {
            std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(recording.bands[i].tee), cairo_destroy);
            recording.DrawDeferred(i, cr.get());
        });
    } catch (...) {
        recording.Keep(std::current_exception());
    }
    recording.deferred.clear();
}

std::pair<int, int> VBandRecording::GetSize() const {
    return {cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
}

void VBandRecording::Render(const std::vector<size_t>& rowWork) {
    Play(rowWork);
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

void VBandRecording::Play(const std::vector<size_t>& rowWork) {
    cairo_surface_flush(tee);
    // Nothing drawn on the context: the rows hold what the recordings would play back.
    if (stream) {
        EndStream();
        return;
    }
    if (!drawnOn && deferred.empty()) return;
    cairo_surface_flush(image);
    std::vector<size_t> order(bands.size());
    std::iota(order.begin(), order.end(), 0);
    if (rowWork.size() == static_cast<size_t>(edges.back())) {
        const std::vector<size_t> work = bandWork(rowWork, edges);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return work[a] > work[b]; });
    }
    TakePool();
    try {
        VBandPool::Get().Run(static_cast<int>(bands.size()), [&](int i) {
            const Band& band = bands[order[i]];
            std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> rows(
                rowsOf(image, band.top, band.height), [](cairo_surface_t* s) {
                    cairo_surface_finish(s);
                    cairo_surface_destroy(s);
                });
            cairo_t* cr = cairo_create(rows.get());
            cairo_set_source_surface(cr, band.recording, 0, -band.top);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            // What the band was left after the last drawing, straight on its rows.
            if (!deferred.empty()) {
                cairo_surface_set_device_offset(rows.get(), 0, -band.top);
                std::unique_ptr<cairo_t, void (*)(cairo_t*)> on(cairo_create(rows.get()), cairo_destroy);
                DrawDeferred(static_cast<int>(order[i]), on.get());
            }
        });
    } catch (...) {
        Keep(std::current_exception());
    }
    deferred.clear();
    cairo_surface_mark_dirty(image);
}
