#pragma once
// A drawing rasterised on several cores: what is drawn on Context() is
// recorded once for each horizontal band of the picture, and each band is
// played back on its own rows of the image, the bands spread over a pool of
// threads; what a drawer leaves to the bands, each draws on the pool too.
// Lines, fills of a colour and text come out as a single context paints them
// on the whole image: each pixel's coverage follows from the same geometry.
// Not so curves near a band's edge (cairo flattens a curve outside its target
// as a chord), patterned brushes (their tiles play back differently) nor text
// under a scaled mapping (its glyphs play back differently).

#include <cairo.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The processors this process may run on (its affinity), at least one.
int vProcessorsAllowed();

// Threads kept for the whole run, sized from the processors the process may
// use; the caller's thread takes a share of the work too. A task that throws
// ends only itself: the job's other tasks run, and the first exception is
// thrown again on the thread that waits for the job (Run or Join).
class VBandPool {
public:
    static VBandPool& Get();
    // Threads working on a job, the caller's included.
    int GetThreads() const { return static_cast<int>(workers.size()) + 1; }
    // Runs task(0) ... task(count - 1) and returns when all have ended.
    void Run(int count, const std::function<void(int)>& task);
    // Starts task(0) ... task(count - 1) on the pool's own threads and
    // returns; Join waits for them to end. One job at a time, till then.
    void Launch(int count, std::function<void(int)> task);
    void Join();

    ~VBandPool();
    VBandPool(const VBandPool&) = delete;
    VBandPool& operator=(const VBandPool&) = delete;

private:
    explicit VBandPool(int threads);
    void Work();
    // The next task of the job under way, or -1; called with `lock` held.
    int Take();
    // Runs task i, keeping its exception for the waiter; `hold` held around it.
    void RunTask(int i, const std::function<void(int)>& work, std::unique_lock<std::mutex>& hold);

    std::mutex lock;
    std::condition_variable started, ended;
    std::mutex running;  // one job at a time, held from Launch to Join
    std::function<void(int)> task;
    int count = 0, next = 0, done = 0;
    unsigned job = 0;
    bool stopping = false;
    std::exception_ptr failure;  // the job's first
    std::vector<std::thread> workers;
};

// What of a cairo context's state its drawing depends on, taken from one
// context to draw as it does on another.
struct VBandState {
    cairo_matrix_t matrix{};
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
    cairo_fill_rule_t fillRule = CAIRO_FILL_RULE_WINDING;
    double tolerance = 0.1, lineWidth = 2, miterLimit = 10;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
    std::shared_ptr<cairo_pattern_t> source;

    static VBandState Of(cairo_t* context);
    void Apply(cairo_t* context) const;
};

// The edges of `count` bands over `height` rows (see GetEdges), one height
// unless a band would hold more than twice its share of `rowWork` (a figure
// for each row): then they share the work about evenly, each band a row at
// least. One height too where the figures do not fit the rows.
std::vector<int> vBalancedBandEdges(int height, int count, const std::vector<size_t>& rowWork);

class VBandRecording {
public:
    // Drawing over an RGB24 image, cut into `bands` bands (at least one),
    // sharing `rowWork` between them (see vBalancedBandEdges): each band
    // starts from a copy of its rows of the image as it is now.
    VBandRecording(cairo_surface_t* image, int bands, const std::vector<size_t>& rowWork = {});
    ~VBandRecording();
    VBandRecording(const VBandRecording&) = delete;
    VBandRecording& operator=(const VBandRecording&) = delete;

    // The context to draw on; it measures text as the image would.
    cairo_t* Context() const { return context; }
    // Drawing each band does for itself on the pool, in its place among
    // what is drawn on Context() (which first has the bands do what they
    // were left): called with each band's index and a context that writes
    // text as the image would and reaches the band's rows only, its state
    // unset (the drawing sets what it depends on). It may be drawn while the
    // drawer goes on, so it holds all it draws from.
    using Deferred = std::function<void(int band, cairo_t* context)>;
    void Defer(Deferred drawing);
    // Puts the drawing on the image: the pool finishes what it draws as it
    // comes, or plays the bands back, those with the most work first (one
    // figure a row, as the drawer reckons it; none keeps them in order), so
    // that a heavy band taken last does not hold up the end. The first
    // exception of a band's drawing is thrown here, once every band has ended.
    void Render(const std::vector<size_t>& rowWork = {});

    // Whether the pool draws what the bands were left as it comes (nothing
    // drawn on Context() yet): Render then waits for it to end.
    bool IsStreaming() const { return stream != nullptr; }
    // The picture's width and height.
    std::pair<int, int> GetSize() const;
    // The bands' edges, top to bottom: band i holds rows edges[i] to edges[i + 1].
    const std::vector<int>& GetEdges() const { return edges; }

private:
    struct Band {
        int top = 0, height = 0;
        cairo_surface_t* recording = nullptr;
        // The recording behind a view of a pixel of its own that gives text
        // the image's font options, for the deferred drawing.
        cairo_surface_t* pixel = nullptr;
        cairo_surface_t* tee = nullptr;
    };
    // Called before anything drawn on Context() reaches the bands.
    static void BeforeDrawing(cairo_surface_t*, cairo_surface_t*, void* self);
    // While nothing has been drawn on Context(), the image's rows are what
    // the bands' recordings would play back, and the pool draws what is
    // left to the bands on them as it comes: see Defer.
    struct Stream;
    void EndStream();
    // Ends another recording's stream, which holds the pool.
    void TakePool();
    // Band i draws what it was left on the context.
    void DrawDeferred(int i, cairo_t* on) const;
    cairo_surface_t* image;
    cairo_surface_t* measure = nullptr;
    cairo_surface_t* observer = nullptr;
    cairo_surface_t* tee = nullptr;
    cairo_t* context = nullptr;
    std::vector<Band> bands;
    std::vector<int> edges;
    std::vector<Deferred> deferred;
    std::unique_ptr<Stream> stream;
    bool drawnOn = false;  // something drawn on Context() reached the bands
    // The first exception of a band's drawing, kept for Render: it cannot
    // pass through cairo, which calls BeforeDrawing.
    std::exception_ptr failure;
    void Keep(std::exception_ptr failed);
    void Play(const std::vector<size_t>& rowWork);
};
