/*
 * Presents a U-file as a receiver and as an orbit loader, and offers a type test and factories for
 * both. Each reader owns its own NUFOFile, whose current record is the state that successive calls
 * move. Records that cannot be decoded or converted are skipped, so callers see usable ones or the
 * end. File errors raised while opening or loading orbits are translated into the exception type
 * of the reader concerned.
 */
#include "classlib/io/ashtech/getufile.h"

#include <new>

#include "classlib/io/nepochspan.h"

namespace kestrova {
namespace {

// Reads the current record, or the next ones in the direction of the move
// when it cannot be decoded.
bool readDecodable(NUFOFile& file, int mode, AshtechPackedBlock& block)
{
    // First and next continue forward, last and previous backward, so a bad last record leads to
    // the one before it.
    const int onward = mode == kReadFirst || mode == kReadNext ? kReadNext : kReadPrevious;
    for (bool more = file.MoveToEpoch(mode); more; more = file.MoveToEpoch(onward))
        if (file.ReadCurrentEpoch(block))
            return true;
    return false;
}

}  // namespace

// The try covers the member initialisers too, so a failure to open file_ is translated as well as
// one in the body.
NUFOReceiver::NUFOReceiver(const NString& name) try : file_(name) {
    if (!readDecodable(file_, kReadFirst, block_))
        throw NXReceiver(NXReceiver::kCannotRead);
    referenceTime = AshtechPackedTime(block_);
    typeCode = 46;
} catch (const NXUFOFile&) {
    throw NXReceiver(NXReceiver::kCannotRead);
}

bool NUFOReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    if (mode < kReadFirst || mode > kReadPrevious || !readDecodable(file_, mode, block_))
        return false;
    // Reached only after a successful read, so a failed call leaves the caller's epoch as it was.
    AshtechPackedToEpoch(block_, epoch);
    return true;
}

int32_t NUFOReceiver::GetFilePosition() { return static_cast<int32_t>(file_.CurrentFileOffset()); }

NReceiverHeader& NUFOReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_.FileSize());
    ReadEpochSpan(*this, header);
    return header;
}

// Built once, on the first call. The walk uses the same file_ and block_ as ReadEpoch and so moves
// its position; begin again with first or last afterwards.
NCPTList<NSiteObs>& NUFOReceiver::GetSiteObsList()
{
    if (sitesBuilt_)
        return siteList;
    sitesBuilt_ = true;
    AshtechSiteRuns runs(siteList, header.antennaHeight);
    // Packed coordinates are scaled to metres: 1234 becomes 12.34.
    for (bool more = readDecodable(file_, kReadFirst, block_); more; more = readDecodable(file_, kReadNext, block_))
        runs.Add(block_.site, AshtechPackedTime(block_), block_.x * 0.01, block_.y * 0.01, block_.z * 0.01);
    runs.Finish();
    header.occupations = siteList.Count();
    return siteList;
}

NUFOOrbitLoader::NUFOOrbitLoader(const NString& name)
{
    try {
        file_ = std::make_unique<NUFOFile>(name);
        AshtechPackedBlock first;
        // Must precede any ephemeris decoding, which needs this time to resolve ten-bit weeks.
        // Without a decodable epoch the reference stays zero.
        if (readDecodable(*file_, kReadFirst, first))
            reference_ = AshtechPackedTime(first);
        // This leaves the first ephemeris current, so a walk over all orbits must start with
        // kReadFirst; kReadNext would begin at the second.
        if (!file_->FindEphemeris(kReadFirst))
            throw NXOrbitLoader(4);
    } catch (const NXUFOFile&) {
        throw NXOrbitLoader(4);
    }
}

NGPSOrbit* NUFOOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        // The mode applies to the first step only; after a rejected record the search goes on
        // forward.
        for (bool more = file_->FindEphemeris(mode); more; more = file_->FindEphemeris(kReadNext)) {
            AshtechEphemerisRecord r;
            int prn = 0;
            file_->ReadEphemeris(r, prn, reference_);
            // A new orbit for each record, because a failed conversion may have filled part of it.
            // The caller owns the one returned.
            auto orbit = std::unique_ptr<NGPSOrbit>(new (std::nothrow) NGPSOrbit);
            if (!orbit)
                throw NXOrbitLoader(1);
            if (prn >= 1 && prn <= 32 && AshtechEphemerisToOrbit(r, *orbit, prn))
                return orbit.release();
        }
        return nullptr;
    } catch (const NXUFOFile&) {
        throw NXOrbitLoader(4);
    }
}

bool IsUFOFile(const NString& name)
{
    try {
        // Without the index only the first record is checked, which keeps the test cheap on large
        // files.
        NUFOFile f(name, false);
        return true;
    } catch (...) {
        return false;
    }
}

int GetUFOType(const NString& name) { return IsUFOFile(name) ? 46 : 0; }

NReceiver* GetUFOReceiver(const NString& name)
{
    // The nothrow form covers only the allocation; exceptions from the constructor still reach the
    // caller.
    NReceiver* r = new (std::nothrow) NUFOReceiver(name);
    if (!r)
        throw NXGetUFile(2);
    return r;
}

NOrbitLoader* GetUFOOrbitLoader(const NString& name)
{
    NOrbitLoader* l = new (std::nothrow) NUFOOrbitLoader(name);
    if (!l)
        throw NXGetUFile(2);
    return l;
}

}  // namespace kestrova
