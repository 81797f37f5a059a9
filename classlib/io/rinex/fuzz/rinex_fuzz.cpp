// A RINEX file of any bytes, read as observations and as navigation: epochs
// read backward are the epochs read forward in reverse, every satellite is
// one the readers know, and every orbit comes from a record of the file.

#include <algorithm>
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

// The backward search reads lines up to its reach only (RINEX 2 lines have
// 80 columns); a file with longer lines is compared in one direction.
bool LinesWithinReach(const uint8_t* data, size_t size) {
    size_t length = 0;
    for (size_t i = 0; i < size; ++i) {
        length = data[i] == '\n' ? 0 : length + 1;
        if (length + 2 >= static_cast<size_t>(NRinexDataFile::kBackwardReach)) return false;
    }
    return true;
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
    const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n')) + 1;
    Observations(input, lines, LinesWithinReach(data, size));
    Navigation(input, lines);
    return 0;
}
