/*
 * Presents an HLQ session file as a receiver with epochs and site occupations and as a source of
 * orbits, and provides the type test and the factories. Both readers open the file through
 * OpenHLQFile and turn its NXHLQFile errors into their own exception types on opening. In the
 * receiver all reading goes through ReadBlock, which leaves the accepted record in block_ for its
 * caller to convert. Epoch reading and site building share that block and the file position.
 */
#include "classlib/io/hlq/gethlqfile.h"

#include <new>

#include "classlib/io/nepochspan.h"

namespace kestrova {

NHLQReceiver::NHLQReceiver(const NString& name)
{
    try {
        file_ = OpenHLQFile(name);
    } catch (const NXHLQFile&) {
        throw NXReceiver(NXReceiver::kCannotRead);
    }
    // A file without a usable epoch is refused here. The block read also supplies the reference
    // time, so this must come first.
    if (!ReadBlock(kReadFirst))
        throw NXReceiver(NXReceiver::kCannotRead);
    referenceTime = AshtechPackedTime(block_);
    typeCode = 44;
    // The header's texts and height now, so that the site occupations get
    // the height whichever of the two is asked first.
    const AshtechSessionHeader& s = file_->GetSessionHeader();
    header.antennaHeight = s.antennaHeight;
    header.text2 = s.textB;
    header.receiverSerial = s.receiverNumber;
    header.receiverModel = s.receiverModel;
    header.antennaSerial = s.antennaNumber;
}

// Passes over blocks that cannot be read or are dated before the session's week, and goes on in
// the direction of the mode: if the last block is bad, kReadLast gives the one before it. After
// false, block_ may hold a block that was passed over.
bool NHLQReceiver::ReadBlock(int mode)
{
    if (mode < kReadFirst || mode > kReadPrevious)
        return false;
    const int onward = mode == kReadFirst || mode == kReadNext ? kReadNext : kReadPrevious;
    const int week = file_->GetSessionHeader().week;
    for (bool more = file_->SeekEpoch(mode); more; more = file_->SeekEpoch(onward))
        if (file_->ReadEpochBlock(block_) && block_.week >= week)
            return true;
    return false;
}

bool NHLQReceiver::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    if (!ReadBlock(mode))
        return false;
    AshtechPackedToEpoch(block_, epoch);
    return true;
}

int32_t NHLQReceiver::GetFilePosition() { return static_cast<int32_t>(file_->Position()); }

NReceiverHeader& NHLQReceiver::GetHeader()
{
    header.size = static_cast<uint32_t>(file_->Size());
    ReadEpochSpan(*this, header);
    return header;
}

NCPTList<NSiteObs>& NHLQReceiver::GetSiteObsList()
{
    if (sitesBuilt_)
        return siteList;
    // The list is built once, by a pass over the whole file that moves the position; a caller in
    // the middle of reading epochs has to start again afterwards.
    sitesBuilt_ = true;
    AshtechSiteRuns runs(siteList, header.antennaHeight);
    // The coordinates are stored in hundredths: 12345 becomes 123.45.
    for (bool more = ReadBlock(kReadFirst); more; more = ReadBlock(kReadNext))
        runs.Add(block_.site, AshtechPackedTime(block_), block_.x * 0.01, block_.y * 0.01, block_.z * 0.01);
    runs.Finish();
    header.occupations = siteList.Count();
    return siteList;
}

NHLQOrbitLoader::NHLQOrbitLoader(const NString& name)
{
    try {
        file_ = OpenHLQFile(name);
    } catch (const NXHLQFile&) {
        throw NXOrbitLoader(4);
    }
    double alpha[4], beta[4];
    file_->GetIonoParams(alpha, beta);
    iono.Set(alpha, beta);
    // The ionosphere and UTC models come from the file at opening, so they are available before
    // any orbit is read.
    hasIono = 1;
    file_->GetUTCModel(gpsUtc);
    hasGpsUtc = 1;
}

NGPSOrbit* NHLQOrbitLoader::GetGPSOrbit(int mode)
{
    try {
        // Records with a satellite outside 1 to 32, or that give no orbit, are skipped and their
        // orbit object freed. The caller owns the orbit returned; null means that no further one
        // was found.
        for (bool more = file_->SeekOrbit(mode); more; more = file_->SeekOrbit(kReadNext)) {
            AshtechEphemerisRecord r;
            int satellite = 0;
            file_->ReadOrbit(r, satellite);
            std::unique_ptr<NGPSOrbit> orbit(new (std::nothrow) NGPSOrbit);
            if (!orbit)
                throw NXOrbitLoader(1);
            if (satellite >= 1 && satellite <= 32 && AshtechEphemerisToOrbit(r, *orbit, satellite))
                return orbit.release();
        }
        return nullptr;
    } catch (const NXHLQFile&) {
        throw NXOrbitLoader(4);
    }
}

bool IsHLQFile(const NString& name)
{
    try {
        // The file object is dropped at once; only whether it opens counts, and any exception
        // means no.
        OpenHLQFile(name);
        return true;
    } catch (...) {
        return false;
    }
}

int GetHLQType(const NString& name) { return IsHLQFile(name) ? 44 : 0; }

NReceiver* GetHLQReceiver(const NString& name)
{
    // Only a refused allocation gives null here. An exception from the constructor, such as
    // NXReceiver for an unreadable file, passes through to the caller, who otherwise owns the
    // reader.
    NReceiver* r = new (std::nothrow) NHLQReceiver(name);
    if (!r)
        throw NXGetHLQFile(2);
    return r;
}

NOrbitLoader* GetHLQOrbitLoader(const NString& name)
{
    NOrbitLoader* l = new (std::nothrow) NHLQOrbitLoader(name);
    if (!l)
        throw NXGetHLQFile(2);
    return l;
}

}  // namespace kestrova
