/*
 * Recognises Zeiss recordings by the logs near their start and builds the receiver or orbit loader
 * that reads them. The type tests scan the beginning of a file for one log code, and the Get
 * factories construct an object only when that test succeeds. The receiver takes its sites from a
 * station file beside the recording, then passes over the recording itself to give those sites
 * positions. The orbit loader steps through the ephemeris logs with a first/next mode, so its
 * calls share one file position.
 */
#include "classlib/io/zeiss/nzeiss.h"

#include <cctype>
#include <string>

#include "classlib/io/nalloc.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/log/posstat/nlogzeiss.h"
#include "classlib/log/posstat/nlogzeph.h"

namespace kestrova {

namespace {

constexpr const char* kModule = "classlib/io/getzfile";
constexpr int kReceiverLine = 40;
constexpr int kOrbitLine = 68;
constexpr int64_t kWindow = 9999;
enum Log : unsigned { kZMESB = 255, kZPOSB = 256, kZEPHB = 257, kZSTNB = 258, kZCFGB = 259 };

// The position is tested after each read and before the code, so a matching log counts only if it
// ends within the window: one ending at byte 9999 is found, one ending at 10000 is not. An
// NXVavUzodDataFile raised on the way means "no".
bool holdsLog(const NString& name, unsigned code)
{
    try {
        NVavUzodDataFile f(name, NCFile::ModeOf(std::ios::in));
        while (f.ReadNext() == NVavUzodDataFile::kMessage) {
            if (f.GetPosition() > kWindow)
                return false;
            if (f.GetLogCode() == code)
                return true;
        }
    } catch (const NXVavUzodDataFile&) {
    }
    return false;
}

std::string upper(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmed(const std::string& s)
{
    // Strips blanks only, not tabs. For " P1 " b is 1 and the last non-blank is at 2, so substr(1,
    // 2) gives "P1"; an all-blank string gives an empty one.
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A fresh decoder's status stays "not decoded" when nothing went wrong.
bool usable(const nData& d)
{
    return d.GetStatus() == N_DECODED || d.GetStatus() == N_NOT_DECODED;
}

// An NCException from the constructor passes through with its own code; a null from TryNew or any
// other exception ends in NCException 0 carrying the given line.
template <class Reader>
Reader* build(int line, const NString& name)
{
    try {
        if (Reader* reader = TryNew<Reader>(name).release())
            return reader;
    } catch (const NCException&) {
        throw;
    } catch (...) {
    }
    throw NCException(0, kModule, line, nullptr, nullptr);
}

}  // namespace

bool IsZeissObsFile(const NString& name) { return holdsLog(name, kZMESB); }
bool IsZeissOrbitFile(const NString& name) { return holdsLog(name, kZEPHB); }
int GetZeissReceiverType(const NString& name) { return IsZeissObsFile(name) ? 39 : 0; }
int GetZeissOrbitType(const NString& name) { return IsZeissOrbitFile(name) ? 40 : 0; }

// Null means the file was not recognised; a recognised file that cannot be built raises instead.
// The caller owns the result.
NReceiver* GetZeissReceiver(const NString& name)
{
    if (GetZeissReceiverType(name) != 39)
        return nullptr;
    return build<NZeissRcvr>(kReceiverLine, name);
}

NOrbitLoader* GetZeissOrbitLoader(const NString& name)
{
    return GetZeissOrbitType(name) == 40 ? MakeZeissOrbitLoader(name) : nullptr;
}

NOrbitLoader* MakeZeissOrbitLoader(const NString& name)
{
    return build<NZeissOrbitLoader>(kOrbitLine, name);
}

std::filesystem::path FindStationFile(const std::filesystem::path& observations)
{
    const std::string file = trimmed(observations.filename().string());
    // The size test comes first because size() - 4 is unsigned and would wrap for a shorter name.
    if (file.size() < 4 || upper(file.substr(file.size() - 4)) != ".MES")
        return {};
    const std::string wanted = upper(file.substr(0, file.size() - 4) + ".STN");
    std::filesystem::path folder = observations.parent_path();
    // A bare file name has an empty parent path, which cannot be iterated.
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty range. If several names differ only
    // in case, the first in the unspecified directory order wins.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && upper(entry.path().filename().string()) == wanted)
            return entry.path();
    return {};
}

NZeissOrbitLoader::NZeissOrbitLoader(const NString& name)
{
    try {
        file_ = std::make_unique<NVavUzodDataFile>(name, NCFile::ModeOf(std::ios::in));
        if (!FindEphemerisLog(kReadFirst))
            throw NXOrbitLoader(3);
        // The search above consumed the first ephemeris; rewinding lets even a first call with
        // kReadNext return it.
        file_->Rewind();
    } catch (const NXFile&) {
        throw NXOrbitLoader(3);
    }
}

// On true the file stands on the ephemeris log just read, which GetGPSOrbit then decodes.
bool NZeissOrbitLoader::FindEphemerisLog(int mode)
{
    if (mode != kReadFirst && mode != kReadNext)
        throw NXOrbitLoader(4);
    try {
        if (mode == kReadFirst)
            file_->Rewind();
        if (file_->fail())
            return false;
        while (file_->ReadNext() == NVavUzodDataFile::kMessage)
            if (file_->GetLogCode() == kZEPHB)
                return true;
    } catch (const NXFile&) {
        throw NXOrbitLoader(4);
    }
    return false;
}

NGPSOrbit* NZeissOrbitLoader::GetGPSOrbit(int mode)
{
    // After a rejected ephemeris the mode must become kReadNext; kReadFirst would rewind and find
    // the same log again without end.
    for (;; mode = kReadNext) {
        nLogZEPH zeph;
        int prn = 0;
        try {
            if (!FindEphemerisLog(mode))
                return nullptr;
            prn = file_->Decode(zeph);
        } catch (const NXOrbitLoader&) {
            throw NXOrbitLoader(4);
        }
        // Outside the mapping above: a failed allocation keeps its own code.
        auto orbit = NewOrThrow<NGPSOrbit, NXOrbitLoader>(1);
        if (SetGPSOrbitFromSubframes(zeph, prn, *orbit))
            return orbit.release();
    }
}

NZeissRcvr::NZeissRcvr(const NString& name) : NVavUzodRcvr(1, 1)
{
    ClearAcceptedLogs();
    AddAcceptedLog(kZMESB);
    try {
        NZeissRcvr::Open(name);
    } catch (...) {
        DropDataFile();
        throw;
    }
}

// The order matters: ReadStationFile needs name_ and the data file, and may read through the
// recording, so Restart follows it. The type code is set only once all of this has succeeded.
void NZeissRcvr::Open(const NString& name)
{
    try {
        name_ = name;
        SetDataFile(std::make_unique<NVavUzodDataFile>(name, NCFile::ModeOf(std::ios::in)));
        ReadStationFile();
        Restart();
    } catch (const NXFile&) {
        throw NXReceiver(NXReceiver::kCannotOpen);
    }
    typeCode = 39;
}

// Each usable station log closes the open site at its own time and, unless its name starts with
// '?', opens the next. Logs "?" at t1, " P1 " at t2 and "P2" at t3 give P1 from t2 to t3 and P2
// from t3 to the last epoch.
void NZeissRcvr::ReadStationFile()
{
    LoadHeader();
    // Found whatever the case of the name; without one the recording is
    // read without sites.
    const std::filesystem::path station = FindStationFile(name_.Chars());
    if (station.empty())
        return;
    NVavUzodDataFile file(station.c_str(), NCFile::ModeOf(std::ios::in));
    std::unique_ptr<NSiteObs> open;
    while (file.ReadNext() == NVavUzodDataFile::kMessage) {
        const unsigned code = file.GetLogCode();
        if (code == kZSTNB) {
            NLogZSTN stn;
            file.Decode(stn);
            if (!usable(stn) || !stn.timeSet)
                continue;
            const NGPSTime t = GpsTimeOf(stn.current);
            // Must be noted before the move below empties the pointer, as it decides whether the
            // new name is trimmed.
            const bool wasOpen = open != nullptr;
            if (open) {
                open->end = t;
                AppendOwned(siteList, std::move(open));
            }
            if (stn.stationName.empty() || stn.stationName[0] != '?') {
                open = NewOrThrow<NSiteObs, NCListError>("NCList", __LINE__, NCListError::kNullElement);
                // A station that follows another keeps its name as recorded.
                open->name = (wasOpen ? stn.stationName : trimmed(stn.stationName)).c_str();
                open->number = stn.description.c_str();
                open->antennaHeight = stn.AntennaHeight();
                open->start = t;
            }
        } else if (code == kZCFGB) {
            NLogZCFG cfg;
            file.Decode(cfg);
            if (!usable(cfg))
                continue;
            header.receiverSerial = cfg.texts[0].c_str();
            header.text2 = cfg.texts[1].c_str();
            header.receiverModel = cfg.texts[4].c_str();
            header.receiverComponent = "";
            header.valueC = static_cast<float>(cfg.values[4]);
            header.satelliteLimit = cfg.values[5];
        }
    }
    if (open) {
        // No later log closes the last site, so it runs to the recording's last epoch.
        open->end = header.lastEpoch;
        AppendOwned(siteList, std::move(open));
    }
    header.occupations = siteList.Count();
    if (siteList.Count() > 0) {
        siteListLoaded_ = true;
        // Needs every site's end already set, since positions are matched against the spans.
        ReadSitePositions();
        ReadEpochSpan();
    }
}

void NZeissRcvr::ReadSitePositions()
{
    Restart();
    NVavUzodDataFile* file = DataFile();
    nLogZPOS pos;
    while (file->ReadNext() == NVavUzodDataFile::kMessage) {
        if (file->GetLogCode() != kZPOSB)
            continue;
        nDataMsg msg;
        pos.DecodeGuarded(msg, file->GetMessage());
        if (pos.GetStatus() != N_DECODED || !pos.timeSet)
            continue;
        const NGPSTime t = GpsTimeOf(pos.current);
        for (int i = 0; i < siteList.Count(); ++i) {
            NSiteObs* s = siteList.At(i);
            // Both bounds are strict, so a position at the instant where one site ends and the
            // next starts goes to neither. Later logs overwrite earlier ones: in a span from
            // 100001 to 100002, positions at 100001.25 and 100001.75 leave the second.
            if (s->start < t && s->end > t)
                s->position = pos.position;
        }
    }
}

}  // namespace kestrova
