#pragma once
// The walk every raw-data reader's fuzz target makes: each epoch read
// forward and backward, the sites built, every orbit loaded. The bounds come
// from the smallest record a format can hold, so a reader that invents
// epochs or orbits out of nothing, or loops, is a finding.

#include <cstddef>
#include <memory>

#include "classlib/base/ncexception.h"
#include "classlib/gnss/nmodel.h"
#include "testsupport/fuzzinput.h"

namespace recordwalk {

struct EpochBounds {
    size_t epochs;      // most epochs the input can hold
    int satellites;     // most satellites in one epoch
    // A reader that resynchronises on frames may find a few epochs more
    // backward than forward; such readers only get a bounded backward walk.
    bool backwardWithinForward = true;
    bool sitesWithinEpochs = true;
};

inline void Epochs(kestrova::NReceiver& r, const EpochBounds& b)
{
    using namespace kestrova;
    NReceiverEpoch e;
    size_t forward = 0, backward = 0;
    for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext) {
        FUZZ_CHECK(e.Count() <= b.satellites);
        FUZZ_CHECK(++forward <= b.epochs);
    }
    for (int mode = kReadLast; r.ReadEpoch(mode, e); mode = kReadPrevious) {
        ++backward;
        if (b.backwardWithinForward)
            FUZZ_CHECK(backward <= forward);
        else if (backward > 2 * forward + 2)
            break;
    }
    const size_t sites = static_cast<size_t>(r.GetSiteObsList().Count());
    if (b.sitesWithinEpochs)
        FUZZ_CHECK(sites <= forward);
    r.GetHeader();
}

inline void Orbits(kestrova::NOrbitLoader& l, size_t most)
{
    using namespace kestrova;
    size_t orbits = 0;
    for (int mode = kReadFirst; std::unique_ptr<NOrbit>(l.GetOrbit(mode)); mode = kReadNext)
        FUZZ_CHECK(++orbits <= most);
}

// Opens with make (a reader or loader, or null when the file is not of the
// kind) and walks it; a file the reader refuses is no finding.
template <class Make>
void Receiver(Make make, const EpochBounds& b)
{
    try {
        if (auto r = make())
            Epochs(*r, b);
    } catch (const NCException&) {
    }
}

template <class Make>
void OrbitLoader(Make make, size_t most)
{
    try {
        if (auto l = make())
            Orbits(*l, most);
    } catch (const NCException&) {
    }
}

}  // namespace recordwalk
