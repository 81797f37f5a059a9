// A RINEX file of any bytes, read as observations and as navigation: epochs
// read backward are the epochs read forward in reverse, every satellite is
// one the readers know, and every orbit comes from a record of the file.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "classlib/io/rinex/getrfile.h"
#include "testsupport/fuzzinput.h"

using namespace kestrova;

namespace {

struct Epoch {
    int64_t ticks;
    std::vector<int> satellites;
    bool operator==(const Epoch&) const = default;
};

std::vector<Epoch> ReadAll(NRinexRcvr& r, bool backward, size_t limit) {
    std::vector<Epoch> epochs;
    NReceiverEpoch e;
    for (int mode = backward ? kReadLast : kReadFirst; epochs.size() <= limit && r.ReadEpoch(mode, e);
         mode = backward ? kReadPrevious : kReadNext) {
        Epoch& out = epochs.emplace_back(Epoch{e.time.Ticks(), {}});
        for (int i = 0; i < e.Count(); ++i) {
            NSatMeas m;
            FUZZ_CHECK(e.GetSatMeasAt(i, m));
            FUZZ_CHECK(NSatMeas::IsGps(m.satellite) || NSatMeas::IsGlonass(m.satellite));
            out.satellites.push_back(m.satellite);
        }
    }
    return epochs;
}

struct Lines {
    size_t count = 1;
    bool withinReach = true;
};

// The backward search reads lines up to its reach only (RINEX 2 lines have
// 80 columns); a file with longer lines is compared in one direction. Line
// ends are found with memchr: a loop over the bytes would be traced
// comparison by comparison.
Lines LinesOf(const uint8_t* data, size_t size) {
    Lines lines;
    const uint8_t* const end = data + size;
    for (const uint8_t* p = data;; ++lines.count) {
        const auto* lf =
            static_cast<const uint8_t*>(p < end ? std::memchr(p, '\n', static_cast<size_t>(end - p)) : nullptr);
        const size_t length = static_cast<size_t>((lf ? lf : end) - p);
        if (length + 2 >= static_cast<size_t>(NRinexDataFile::kBackwardReach)) lines.withinReach = false;
        if (!lf) break;
        p = lf + 1;
    }
    return lines;
}

void Observations(const NCFileSource& input, size_t lines, bool bothWays) {
    try {
        std::unique_ptr<NRinexRcvr> r(GetRinexReceiver(input, 1, 1));
        if (!r) return;
        const std::vector<Epoch> forward = ReadAll(*r, false, lines);
        FUZZ_CHECK(forward.size() <= lines);
        std::vector<Epoch> backward = ReadAll(*r, true, lines);
        std::reverse(backward.begin(), backward.end());
        FUZZ_CHECK(!bothWays || backward == forward);
        r->GetHeader();
        // Every occupation comes from the header or an event line.
        FUZZ_CHECK(static_cast<size_t>(r->GetSiteObsList().Count()) <= lines);
    } catch (const NCException&) {
    }
}

void Navigation(const NCFileSource& input, size_t lines) {
    try {
        std::unique_ptr<NOrbitLoader> l(GetRinexOrbitLoader(input));
        if (!l) return;
        size_t orbits = 0;
        for (int mode = kReadFirst;; mode = kReadNext) {
            std::unique_ptr<NOrbit> o(l->GetOrbit(mode));
            if (!o) break;
            FUZZ_CHECK(NSatMeas::IsGps(o->satellite) || NSatMeas::IsGlonass(o->satellite));
            FUZZ_CHECK(++orbits <= lines / 4);
        }
    } catch (const NCException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const NCFileSource input(std::make_shared<std::vector<uint8_t>>(data, data + size), "input.rnx");
    const Lines lines = LinesOf(data, size);
    Observations(input, lines.count, lines.withinReach);
    Navigation(input, lines.count);
    return 0;
}
