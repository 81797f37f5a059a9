#pragma once
// A drawing rasterised on several cores: what is drawn on Context() is
// recorded once for each horizontal band of the picture, and each band is
// played back on its own rows of the image, the bands spread over a pool of
// threads. Lines, fills of a colour and text come out as a single context
// paints them on the whole image: each pixel's coverage follows from the
// same geometry. Not so curves near a band's edge (cairo flattens a curve
// outside its target as a chord), patterned brushes (their tiles play back
// differently) nor text under a scaled mapping (its glyphs play back
// differently).

#include <cairo.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for the whole run, sized from the cores; the caller's thread
// takes a share of the work too.
class VBandPool {
public:
    static VBandPool& Get();
    // Threads working on a job, the caller's included.
    int GetThreads() const { return static_cast<int>(workers.size()) + 1; }
    // Runs task(0) ... task(count - 1) and returns when all have ended.
    void Run(int count, const std::function<void(int)>& task);

    ~VBandPool();
    VBandPool(const VBandPool&) = delete;
    VBandPool& operator=(const VBandPool&) = delete;

private:
    explicit VBandPool(int threads);
    void Work();
    // The next task of the job under way, or -1; called with `lock` held.
    int Take();

    std::mutex lock;
    std::condition_variable started, ended;
    std::mutex running;  // one job at a time
    const std::function<void(int)>* task = nullptr;
    int count = 0, next = 0, done = 0;
    unsigned job = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

class VBandRecording {
public:
    // Drawing over an RGB24 image, cut into `bands` bands (at least one):
    // each band starts from a copy of its rows of the image as it is now.
    VBandRecording(cairo_surface_t* image, int bands);
    ~VBandRecording();
    VBandRecording(const VBandRecording&) = delete;
    VBandRecording& operator=(const VBandRecording&) = delete;

    // The context to draw on; it measures text as the image would.
    cairo_t* Context() const { return context; }
    // Plays the drawing back onto the image on the pool, the bands with the
    // most work first (one figure a band, as the drawer reckons it; none
    // keeps them in order), so that a heavy band taken last does not hold
    // up the end.
    void Render(const std::vector<size_t>& work = {}) const;

    // The bands' edges, top to bottom: band i holds rows edges[i] to edges[i + 1].
    std::vector<int> GetEdges() const;
    // Band i's own recording, to draw on it alone what shows only there.
    cairo_surface_t* GetBandSurface(int i) const { return bands.at(i).recording; }

private:
    struct Band {
        int top = 0, height = 0;
        cairo_surface_t* recording = nullptr;
    };
    cairo_surface_t* image;
    cairo_surface_t* measure = nullptr;
    cairo_surface_t* tee = nullptr;
    cairo_t* context = nullptr;
    std::vector<Band> bands;
};
