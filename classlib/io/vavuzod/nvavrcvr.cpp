#include "classlib/io/vavuzod/nvavrcvr.h"

#include <algorithm>
#include <cmath>

#include "classlib/log/posstat/nlogversion.h"

namespace kestrova {

namespace {

// The VERSION log is looked for only this far into the file.
constexpr int64_t kVersionWindow = 5000;

// Full GPS seconds of a log time as week and seconds of week.
// Receiver types named by the enclosure's description, first match wins.
struct Enclosure {
    const char* text;
    const char* type;
};
constexpr Enclosure kEnclosures[] = {
    {"HalvorE DX", "HalvorE DX"}, {"HalvorK RX", "HalvorK RX"}, {"HalvorK R ", "HalvorK R"}};

bool pseudorangeAccepted(const nTrStat& s, double range, double sigma)
{
    return s.flagC && range >= -4000000.0 && range <= 56000000.0 && sigma < 200.0;
}

// A phase lock that has resolved its half cycle and held a second; before
// that a relocking channel's phase and Doppler are written with a loss of
// lock.
bool phaseSettled(const nTrStat& s, double lockTime)
{
    return s.flagA && s.flagB && lockTime >= 1.0;
}

template <class Decoder>
Decoder& decoderOf(std::unique_ptr<Decoder>& decoder)
{
    if (!decoder)
        decoder = std::make_unique<Decoder>();
    return *decoder;
}

}  // namespace

const std::vector<int>& NVavUzodRcvr::ObservationLogs()
{
    static const std::vector<int> kCodes = {65, 158, 159, 160, 189, 190, 191, 255, 386, 387, 391};
    return kCodes;
}

NVavUzodRcvr::NVavUzodRcvr(int optionA, int optionB)
    : optionA_(optionA), optionB_(optionB), accepted_(ObservationLogs())
{
    ResetLockTimes();
}

NVavUzodRcvr::NVavUzodRcvr(const NString& name, int optionA, int optionB)
    : NVavUzodRcvr(optionA, optionB)
{
    try {
        NVavUzodRcvr::Open(name);
    } catch (...) {
        file_.reset();
        throw;
    }
}

NVavUzodRcvr::~NVavUzodRcvr() = default;

void NVavUzodRcvr::Open(const NString& name)
{
    file_ = std::make_unique<NVavUzodDataFile>(name, NCFile::ModeOf(std::ios::in));
    LoadHeader();
    Restart();
    typeCode = 10;
}

void NVavUzodRcvr::AddAcceptedLog(int code)
{
    const auto& all = ObservationLogs();
    if (std::find(all.begin(), all.end(), code) == all.end())
        return;
    if (!IsAcceptedLog(code))
        accepted_.push_back(code);
}

bool NVavUzodRcvr::IsAcceptedLog(int code) const
{
    return std::find(accepted_.begin(), accepted_.end(), code) != accepted_.end();
}

void NVavUzodRcvr::ResetLockTimes()
{
    for (NLockContinuity& l : lock_)
        l.Reset();
}

void NVavUzodRcvr::Restart()
{
    if (file_ && file_->IsOpen())
        file_->Rewind();
    ResetLockTimes();
}

int32_t NVavUzodRcvr::GetFilePosition()
{
    if (!file_)
        return 0;
    if (!file_->IsOpen())
        throw NXReceiver(NXReceiver::kCannotRead);
    return static_cast<int32_t>(std::min<int64_t>(file_->GetPosition(), INT32_MAX));
}

int NVavUzodRcvr::FindNextLog(int mode)
{
    const int code = nextAcceptedLog(mode);
    if (code == kNoLog)
        throw NXReceiver(5);
    return code;
}

int NVavUzodRcvr::nextAcceptedLog(int mode)
{
    if (mode < kReadFirst || mode > kReadPrevious || !file_)
        return kNoLog;
    const bool forward = mode == kReadFirst || mode == kReadNext;
    if (mode == kReadFirst)
        Restart();
    if (mode == kReadLast) {
        file_->clear();
        file_->seekg(0, std::ios::end);
        file_->ResetScanner();
    }
    currentLog_ = 0;
    for (;;) {
        const int r = forward ? file_->ReadNext() : file_->ReadPrevious();
        if (r != NVavUzodDataFile::kMessage)
            break;
        const int code = static_cast<int>(file_->GetLogCode());
        if (IsAcceptedLog(code)) {
            currentLog_ = code;
            return code;
        }
    }
    if (mode == kReadFirst || mode == kReadLast)
        return kNoLog;
    return 0;
}

bool NVavUzodRcvr::ReadEpoch(int mode, NReceiverEpoch& epoch)
{
    for (;;) {
        int code = 0;
        try {
            code = nextAcceptedLog(mode);
        } catch (const NCException&) {
            // A read that failed is tried once more.
            code = FindNextLog(mode);
        }
        // The same search again would find no log again.
        if (code == kNoLog)
            throw NXReceiver(5);
        if (code == 0)
            return false;
        if (mode == kReadFirst || mode == kReadLast) {
            lastEpoch_ = NGPSTime();
            mode = mode == kReadFirst ? kReadNext : kReadPrevious;
        }
        if (DecodeAndAssemble(code, epoch))
            return true;
    }
}

bool NVavUzodRcvr::DecodeAndAssemble(int code, NReceiverEpoch& epoch)
{
    switch (code) {
    case 65: case 158: case 159: case 160: {
        nLogRGE& rge = decoderOf(rge_);
        rge.SetSignalIndex(2);
        file_->Decode(rge);
        return AssembleRangeEpoch(rge, epoch);
    }
    case 189: case 190: case 191:
        file_->Decode(decoderOf(kvobs_));
        return AssembleKVObsEpoch(*kvobs_, epoch);
    case 255:
        file_->Decode(decoderOf(zmes_));
        return AssembleZeissEpoch(*zmes_, epoch);
    case 386: case 387:
        file_->Decode(decoderOf(range_));
        return AssembleRangeEpoch(*range_, epoch);
    case 391:
        file_->Decode(decoderOf(rangecmp_));
        return AssembleRangeEpoch(*rangecmp_, epoch);
    default:
        return false;
    }
}

void NVavUzodRcvr::ScanVersion()
{
    for (;;) {
        if (file_->ReadNext() != NVavUzodDataFile::kMessage)
            return;
        if (file_->GetPosition() > kVersionWindow)
            return;
        const unsigned code = file_->GetLogCode();
        if ((code == 277 || code == 278) && TakeVersionLog())
            return;
    }
}

bool NVavUzodRcvr::TakeVersionLog()
{
    NLogVERSION version;
    file_->Decode(version);
    bool seen = false;
    const int n = std::min(version.componentCount, static_cast<int>(nVerStr::kMaxComponents));
    for (int i = 0; i < n; ++i) {
        const nVerStr::VerData& c = version.components[i];
        if (version.componentType[i] == NLogVERSION::kGpsCard) {
            header.receiverModel = nVerStr::ModelName(c.modelId);
            header.receiverSerial = c.serialNumber.c_str();
            header.receiverVersion = c.softwareVersion.c_str();
            seen = true;
        } else if (version.componentType[i] == NLogVERSION::kEnclosure) {
            for (const Enclosure& e : kEnclosures)
                if (c.description.find(e.text) != std::string::npos) {
                    header.receiverComponent = e.type;
                    break;
                }
            seen = true;
        }
    }
    return seen;
}

void NVavUzodRcvr::ReadEpochSpan()
{
    NReceiverEpoch epoch;
    if (!ReadEpoch(kReadFirst, epoch))
        throw NXReceiver(NXReceiver::kCannotRead);
    header.firstEpoch = epoch.time;
    if (!ReadEpoch(kReadLast, epoch))
        throw NXReceiver(NXReceiver::kCannotRead);
    header.lastEpoch = epoch.time;
    const NGPSTime& first = header.firstEpoch;
    const NGPSTime& last = header.lastEpoch;
    for (int i = 0; i < siteList.Count(); ++i) {
        NSiteObs* s = siteList.At(i);
        if (s->start < first || s->start > last)
            s->start = first;
        if (s->end > last || s->end < first)
            s->end = last;
    }
}

void NVavUzodRcvr::FillHeader()
{
    if (!file_)
        return;
    ScanVersion();
    ReadEpochSpan();
}

void NVavUzodRcvr::LoadHeader()
{
    FillHeader();
    referenceTime = header.firstEpoch;
    if (header.size == 0 && file_) {
        const int64_t length = file_->GetLength();
        header.size = static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX));
    }
}

void NVavUzodRcvr::LoadSiteList()
{
    if (siteListLoaded_ || !file_)
        return;
    file_->ReadSiteDefinitions(siteList);
    siteListLoaded_ = true;
}

bool NVavUzodRcvr::StartEpoch(const NGPSTime& t, NReceiverEpoch& epoch)
{
    if (!lastEpoch_.IsZero() && t == lastEpoch_)
        return false;
    lastEpoch_ = t;
    epoch.Clear();
    epoch.time = t;
    return true;
}

bool NVavUzodRcvr::TakeSignal(NObs& d, int j, int satellite, bool l2, bool negateDoppler,
                              NSatMeas& m)
{
    NLockContinuity& lock = lock_[l2 ? 1 : 0];
    const nTrStat s = d.GetTrackingStatus(j);
    const double range = d.GetPseudorange(j);
    if (!pseudorangeAccepted(s, range, d.GetPseudorangeStdDev(j))) {
        lock.Lose(satellite);
        return false;
    }
    (l2 ? m.L2Code : m.C1) = range;
    (l2 ? m.L2CodeSigma : m.C1Sigma) = static_cast<float>(d.GetPseudorangeStdDev(j));
    m.flags |= l2 ? NSatMeas::kL2Code : NSatMeas::kC1;
    const double lockTime = d.GetLockTime(j);
    if (!s.flagA) {
        lock.Lose(satellite);
        return true;
    }
    const double doppler = negateDoppler ? -d.GetDoppler(j) : d.GetDoppler(j);
    if (l2) {
        m.L2 = -d.GetCarrierPhase(j);
        m.L2Sigma = static_cast<float>(d.GetCarrierPhaseStdDev(j));
        m.D2 = static_cast<float>(doppler);
        m.flags |= NSatMeas::kL2 | NSatMeas::kD2;
    } else {
        m.L1 = -d.GetCarrierPhase(j);
        m.L1Sigma = static_cast<float>(d.GetCarrierPhaseStdDev(j));
        m.D1 = static_cast<float>(doppler);
        m.flags |= NSatMeas::kL1 | NSatMeas::kD1;
    }
    if (!phaseSettled(s, lockTime))
        lock.Lose(satellite);
    else if (lock.TimeGrew(satellite, lockTime))
        m.flags |= l2 ? NSatMeas::kL2Continuous : NSatMeas::kL1Continuous;
    return true;
}

bool NVavUzodRcvr::AssembleChannels(NObs& d, NReceiverEpoch& epoch, Channels kind)
{
    const int count = d.GetSelectedCount();
    if (count < 1)
        return false;
    if (!StartEpoch(GpsTimeOf(d.current), epoch))
        return false;
    const bool zeiss = kind == Channels::kZeiss;
    for (int j = 0; j < count; ++j) {
        int satellite = d.GetPRN(j);
        if (satellite == 0)
            continue;
        const nTrStat s = d.GetTrackingStatus(j);
        if (s.frequency != 0)
            continue;
        int l2 = -1;
        if (s.flagD)
            l2 = d.FindChannel(satellite, 1, 2);
        if (s.systemType == 2 || s.systemType == 3)
            continue;
        if (!zeiss) {
            if (s.systemType == 0 && !optionA_)
                continue;
            if (s.systemType == 1) {
                if (!optionB_)
                    continue;
                satellite %= 10000;
            }
        }
        if (satellite < 1 || satellite > 61)
            continue;
        NSatMeas m;
        m.satellite = satellite;
        TakeSignal(d, j, satellite, false, zeiss, m);
        if (l2 >= 0 && (zeiss || s.flagC)) {
            if (!zeiss && d.GetTrackingStatus(l2).codeType == 4)
                m.flags |= NSatMeas::kL2CivilCode;
            TakeSignal(d, l2, satellite, true, zeiss, m);
        } else {
            lock_[1].Lose(satellite);
        }
        if (m.flags & (NSatMeas::kC1 | NSatMeas::kL2Code))
            epoch.AddSatMeas(m);
    }
    return epoch.Count() > 0;
}

bool NVavUzodRcvr::AssembleRangeEpoch(NObs& d, NReceiverEpoch& epoch)
{
    const int status = d.GetStatus();
    if (status == N_NOT_DECODED || status == N_NOT_ENOUGH_FIELDS || status == N_ERROR_CAUGHT ||
        !d.validTime)
        return false;
    return AssembleChannels(d, epoch, Channels::kRange);
}

bool NVavUzodRcvr::AssembleZeissEpoch(NObs& d, NReceiverEpoch& epoch)
{
    return AssembleChannels(d, epoch, Channels::kZeiss);
}

bool NVavUzodRcvr::AssembleKVObsEpoch(nLogKVOBS& d, NReceiverEpoch& epoch)
{
    if (!StartEpoch(NGPSTime(d.week, d.timeOfWeek * 0.001), epoch))
        return false;
    const int count = std::min<int>(d.count, nLogKVOBS::kMaxSatellites);
    for (int i = 0; i < count; ++i) {
        NSatMeas m;
        m.satellite = d.GetSatellite(i);
        if (d.GetL1Range(i) < 30000000.0 && d.GetL1RangeStd(i) < 200.0) {
            m.C1 = d.GetL1Range(i);
            m.C1Sigma = static_cast<float>(d.GetL1RangeStd(i));
            m.L1 = -d.GetL1Phase(i);
            // The log carries no lock time: continuity is claimed, as no
            // slip is known (RINEX: blank loss-of-lock indicator).
            m.flags |= NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kL1Continuous;
            if (d.GetFlags(i) & 4) {
                m.D1 = static_cast<float>(d.GetL1Doppler(i));
                m.flags |= NSatMeas::kD1;
            }
        }
        if (d.variant == 0 && d.GetFrequencyCount(i) == 2 && d.GetL2Range(i) < 30000000.0 &&
            d.GetL2RangeStd(i) < 200.0) {
            m.L2Code = d.GetL2Range(i);
            m.L2CodeSigma = static_cast<float>(d.GetL2RangeStd(i));
            m.L2 = -d.GetL2Phase(i);
            m.flags |= NSatMeas::kL2Code | NSatMeas::kL2 | NSatMeas::kL2Continuous;
            if (d.GetFlags(i) & 8) {
                m.D2 = static_cast<float>(d.GetL2Doppler(i));
                m.flags |= NSatMeas::kD2;
            }
        }
        if (m.satellite > 0 && (m.flags & (NSatMeas::kC1 | NSatMeas::kL2Code)))
            epoch.AddSatMeas(m);
    }
    return epoch.Count() > 0;
}

}  // namespace kestrova
