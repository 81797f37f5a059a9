/*
 * Finds the position logs in a receiver log file and returns their positions and times, forwards
 * or backwards. Read and OpenFirstPosition both repeat FindNextPosLog, which stops on a log of a
 * known type, and DecodeCurrent, which returns null for one without a usable solution, until a
 * good one turns up. The file must be open before Read can deliver anything.
 */
#include "classlib/io/vavuzod/nvavpos.h"

#include "classlib/log/posstat/nlogoem4pos.h"
#include "classlib/log/posstat/nlogpos.h"
#include "classlib/log/posstat/nlogrtk.h"

namespace kestrova {

namespace {

// The one table of supported logs: IsPositionLog asks it too, so a type added here is both found
// and decoded.
std::unique_ptr<nGPSLoc> decoderFor(int code)
{
    switch (code) {
    case 38: case 133: return std::make_unique<nLogMKP>();
    case 53: case 147: return std::make_unique<nLogPOS>();
    case 55: case 149: return std::make_unique<nLogPRTK>();
    case 57: case 152: return std::make_unique<NLogPXY>();
    case 72: case 165: return std::make_unique<nLogRTK>();
    case 279: case 280: return std::make_unique<NLogAVEPOS>();
    case 283: case 284: return std::make_unique<NLogBESTPOS>();
    case 336: case 337: return std::make_unique<NLogMATCHEDPOS>();
    case 418: case 419: return std::make_unique<NLogRTKPOS>();
    default: return nullptr;
    }
}

}  // namespace

bool NVavUzodPosReader::IsPositionLog(int code) { return decoderFor(code) != nullptr; }

NVavUzodPosReader::NVavUzodPosReader(std::unique_ptr<NVavUzodDataFile> file)
    : file_(std::move(file))
{
}

NVavUzodPosReader::NVavUzodPosReader(const NString& name)
    : NVavUzodPosReader(std::make_unique<NVavUzodDataFile>())
{
    NVavUzodPosReader::Open(name);
}

NVavUzodPosReader::~NVavUzodPosReader() = default;

void NVavUzodPosReader::Open(const NString& name)
{
    OpenFirstPosition(name);
    // Reached only when a usable position was found; a failed open throws first and leaves the old
    // value.
    typeCode = 12;
}

void NVavUzodPosReader::OpenFirstPosition(const NString& name)
{
    file_->Open(name, NCFile::ModeOf(std::ios::in), NCFile::kDefaultProtection);
    std::unique_ptr<nGPSLoc> first;
    // The first round rewinds and later ones go on, so unusable position logs at the start are
    // passed over. The final rewind lets the first kReadNext return this same position again.
    for (int mode = kReadFirst; !first; mode = kReadNext) {
        if (!FindNextPosLog(mode))
            throw NXVavUzodPosReader(NXVavUzodPosReader::kNoPosition);
        first = DecodeCurrent();
    }
    firstTime = GpsTimeOf(first->current);
    file_->Rewind();
}

bool NVavUzodPosReader::FindNextPosLog(int mode)
{
    const bool forward = mode == kReadFirst || mode == kReadNext;
    switch (mode) {
    case kReadFirst:
        file_->Rewind();
        break;
    case kReadLast:
        // Error flags left by an earlier read would make the seek fail, so they are cleared first.
        // The scanner is reset after the seek so that it starts from the new position, and the
        // loop below then walks backwards.
        file_->clear();
        file_->seekg(0, std::ios::end);
        file_->ResetScanner();
        break;
    case kReadNext:
    case kReadPrevious:
        break;
    default:
        throw NXVavUzodPosReader(NXVavUzodPosReader::kBadMode);
    }
    for (;;) {
        const int r = forward ? file_->ReadNext() : file_->ReadPrevious();
        if (r != NVavUzodDataFile::kMessage)
            return false;
        if (IsPositionLog(static_cast<int>(file_->GetLogCode())))
            return true;
    }
}

std::unique_ptr<nGPSLoc> NVavUzodPosReader::DecodeCurrent()
{
    auto d = decoderFor(static_cast<int>(file_->GetLogCode()));
    if (!d)
        return nullptr;
    nDataMsg msg;
    d->DecodeGuarded(msg, file_->GetMessage());
    // A log without a computed solution would place the site at the
    // earth's centre or anywhere else; it is passed over.
    const int status = d->GetStatus();
    // The solution test applies only where the log carries a solution status; other logs are
    // judged by the decoder status, the time and the position.
    if (status == N_NOT_DECODED || status == N_NOT_ENOUGH_FIELDS || status == N_ERROR_CAUGHT ||
        !d->timeSet || (d->nSolnSt::set && !d->SolutionComputed()))
        return nullptr;
    NCVector p = d->position.GetPosition(CART);
    if (p[0] == 0.0 && p[1] == 0.0 && p[2] == 0.0)
        return nullptr;
    return d;
}

bool NVavUzodPosReader::Read(int mode, NEpochPosition& fix)
{
    if (!file_ || !file_->IsOpen())
        return false;
    try {
        for (;;) {
            if (!FindNextPosLog(mode))
                return false;
            // First and last apply to one search only. Repeating them after an unusable log would
            // find that same log without end, so they turn into next and previous.
            mode = mode == kReadFirst ? kReadNext : mode == kReadLast ? kReadPrevious : mode;
            if (auto d = DecodeCurrent()) {
                fix.position = d->position;
                fix.time = GpsTimeOf(d->current);
                return true;
            }
        }
    } catch (...) {
        // Every failure gets the same code, including the bad-mode exception of FindNextPosLog.
        // The caller's fix is written only on success.
        throw NXVavUzodPosReader(NXVavUzodPosReader::kCannotRead);
    }
}

}  // namespace kestrova
