#include "classlib/io/vavtype/nvavtype.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/io/corvaleq/ncorvaleqorb.h"
#include "classlib/io/corvaleq/ncorvaleqrcvr.h"
#include "classlib/io/native/nkvfile.h"
#include "classlib/io/native/nkvrcvr.h"
#include "classlib/io/nativeorb/nkvorb.h"
#include "classlib/io/nativeorb/nkvprecise.h"
#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/quintabe/nquintaberdr.h"
#include "classlib/io/vavuzod/ndatafile.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavuzod/nvavpos.h"
#include "classlib/io/vavuzod/nvavrcvr.h"

namespace kestrova {

namespace {

constexpr const char* kModule = "classlib/io/vavtype/nvavtype";

// The logs near the start of an input held in memory, as a scan of the
// probes finds them. The probes' scans of one input differ only in window
// and wanted codes, and the type tests of a conversion ask several times:
// the held bytes are scanned once.
struct HeldLogScan {
    std::weak_ptr<const std::vector<unsigned char>> bytes;
    std::vector<std::pair<int64_t, int>> logs;  // offset past each log, its code
    // What the scan threw after the logs, and the offset past the log whose
    // code it could not take (-1: it threw reading the next log).
    std::exception_ptr failure;
    int64_t failedPast = -1;
};

const HeldLogScan& heldLogScan(const NString& name, const std::shared_ptr<const std::vector<unsigned char>>& bytes)
{
    thread_local HeldLogScan last;
    if (!last.bytes.owner_before(bytes) && !bytes.owner_before(last.bytes))
        return last;
    constexpr int64_t widest = std::max({kObsWindow, kOrbitWindow, kPosWindow});
    HeldLogScan scan;
    scan.bytes = bytes;
    try {
        NVavUzodDataFile f(name, NCFile::ModeOf(std::ios::in));
        f.Rewind();
        while (f.ReadNext() == NVavUzodDataFile::kMessage) {
            scan.failedPast = f.GetPosition();
            if (scan.failedPast >= widest) {
                scan.logs.push_back({scan.failedPast, 0});
                break;
            }
            scan.logs.push_back({scan.failedPast, static_cast<int>(f.GetLogCode())});
            scan.failedPast = -1;
        }
    } catch (...) {
        scan.failure = std::current_exception();
    }
    last = std::move(scan);
    return last;
}

// HasLogWithin on what the held scan found.
bool heldLogWithin(const HeldLogScan& scan, int64_t window, bool (*wanted)(int))
{
    for (const auto& [past, code] : scan.logs) {
        if (past >= window)
            return false;
        if (wanted(code))
            return true;
    }
    if (scan.failure && !(scan.failedPast >= 0 && scan.failedPast >= window))
        std::rethrow_exception(scan.failure);
    return false;
}

// True when a log whose code passes the test ends below the window.
bool scanFor(const NString& name, int64_t window, bool (*wanted)(int))
{
    try {
        if (const auto held = NCHeldBytes(name))
            return heldLogWithin(heldLogScan(name, held), window, wanted);
        NVavUzodDataFile f(name, NCFile::ModeOf(std::ios::in));
        return f.HasLogWithin(window, wanted);
    } catch (const NXVavUzodDataFile&) {
    }
    return false;
}

bool isPositionLog(int code) { return NVavUzodPosReader::IsPositionLog(code); }

// One probe of a type test and the code it gives.
struct Probe {
    std::function<bool(NCFile&)> test;
    int code;
};

// Runs the probes in order on one shared open file; NXFile when it cannot
// be opened.
int runProbes(const NString& name, std::initializer_list<Probe> probes)
{
    NCBinaryFile f(name, NCFile::ModeOf(std::ios::in));
    for (const Probe& p : probes)
        if (p.test(f))
            return p.code;
    return 0;
}

// Builds a reader; failures outside the class library's family become an
// NCException with code 0 and this module's line of the case.
template <class Make>
auto build(int line, Make&& make) -> decltype(make())
{
    try {
        auto* r = make();
        if (!r)
            throw NCException(0, kModule, line, nullptr, nullptr);
        return r;
    } catch (const NCException&) {
        throw;
    } catch (...) {
        throw NCException(0, kModule, line, nullptr, nullptr);
    }
}

}  // namespace

bool IsObservationLog(int code)
{
    const auto& all = NVavUzodRcvr::ObservationLogs();
    return std::find(all.begin(), all.end(), code) != all.end();
}

bool IsEphemerisLog(int code)
{
    return code == 29 || code == 64 || code == 124 || code == 157 || code == 396 || code == 397 ||
           code == 314 || code == 315;
}

bool IsVavUzodObsLogFile(NCFile& file)
{
    if (file.IsOpen())
        file.Close();
    return scanFor(file.Name(), kObsWindow, IsObservationLog);
}

bool IsVavUzodOrbitLogFile(NCFile& file)
{
    if (file.IsOpen())
        file.Close();
    return scanFor(file.Name(), kOrbitWindow, IsEphemerisLog);
}

bool IsVavUzodPosLogFile(const NString& name) { return scanFor(name, kPosWindow, isPositionLog); }

namespace {

bool hasHeaderType(NCFile& file, int type)
{
    VFileHeader h;
    return ReadFileHeaderAtStart(file, &h) && h.FileType() == type;
}

// A probe of an open file asked of a file by name; a file that cannot be
// opened is of no kind. The probes look at a file's header before they make
// a reader of it, since a reader refuses a file of another kind by throwing.
bool probeNamed(const NString& name, bool (*probe)(NCFile&))
{
    try {
        NCBinaryFile file(name, NCFile::ModeOf(std::ios::in));
        return probe(file);
    } catch (const NXFile&) {
        return false;
    }
}

}  // namespace

bool IsKelvaneObsFile(NCFile& file) { return hasHeaderType(file, 6); }
bool IsKelvaneOrbitFile(NCFile& file) { return hasHeaderType(file, 7); }
bool IsKelvaneGloOrbitFile(NCFile& file) { return hasHeaderType(file, 33); }

bool IsKelvanePreciseOrbitFile(NCFile& file)
{
    if (!IsKelvanePreciseOrbitHeader(file))
        return false;
    if (file.IsOpen())
        file.Close();
    try {
        NKelvanePreciseOrbitLoader trial(file.Name());
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// A CorvaleQ data file whose content question answers yes.
bool corvaleqHas(const NString& name, bool (NCorvaleQFile::*question)())
{
    try {
        NCorvaleQFile f(name);
        return (f.*question)();
    } catch (const NXCorvaleQFile&) {
        return false;
    }
}

bool corvaleqFileHas(NCFile& file, bool (NCorvaleQFile::*question)())
{
    if (!IsCorvaleQFileHeader(file, nullptr))
        return false;
    if (file.IsOpen())
        file.Close();
    return corvaleqHas(file.Name(), question);
}

}  // namespace

bool IsCorvaleQObsFile(NCFile& file)
{
    return corvaleqFileHas(file, &NCorvaleQFile::HasObservationLogs);
}

bool IsCorvaleQOrbitFile(NCFile& file)
{
    return corvaleqFileHas(file, &NCorvaleQFile::HasEphemerisLogs);
}

bool IsCorvaleQPosFile(const NString& name)
{
    return probeNamed(name, [](NCFile& f) { return corvaleqFileHas(f, &NCorvaleQFile::HasPositionLogs); });
}

namespace {

bool quintabeFileHas(NCFile& file, bool (*question)(NQuintabeFile&))
{
    if (!ReadQuintabeFileHeader(file, nullptr, nullptr))
        return false;
    if (file.IsOpen())
        file.Close();
    try {
        NQuintabeFile f(file.Name(), NCFile::ModeOf(std::ios::in));
        return question(f);
    } catch (const NXQuintabeFile&) {
        return false;
    }
}

// The OEM3 position logs (MKP, POS, PRTK, PXY, RTK, each A and B).
bool isOem3PositionLog(int code)
{
    for (int c : {38, 133, 53, 147, 55, 149, 57, 152, 72, 165})
        if (code == c)
            return true;
    return false;
}

}  // namespace

bool IsQuintabeObsFile(NCFile& file)
{
    return quintabeFileHas(file, [](NQuintabeFile& f) { return f.HasObservationLogs(); });
}

bool IsQuintabeOrbitFile(NCFile& file)
{
    return quintabeFileHas(
        file, [](NQuintabeFile& f) { return f.HasGPSEphemerisLogs() || f.HasGLONASSEphemerisLogs(); });
}

bool IsQuintabePosFile(const NString& name)
{
    return probeNamed(name, [](NCFile& file) {
        return quintabeFileHas(file, [](NQuintabeFile& f) {
            while (f.ReadNext() == NVavUzodDataFile::kMessage)
                if (isOem3PositionLog(static_cast<int>(f.GetLogCode())))
                    return true;
            return false;
        });
    });
}

bool IsKelvanePosFile(const NString& name)
{
    return probeNamed(name, [](NCFile& f) { return hasHeaderType(f, 10); });
}

int GetVavUzodReceiverType(const NString& name)
{
    return runProbes(name, {{IsCorvaleQObsFile, 52},
                            {IsQuintabeObsFile, 14},
                            {IsKelvaneObsFile, 23},
                            {IsVavUzodObsLogFile, 10}});
}

int GetVavUzodOrbitType(const NString& name)
{
    return runProbes(name, {{IsCorvaleQOrbitFile, 53},
                            {IsQuintabeOrbitFile, 15},
                            {IsKelvaneOrbitFile, 24},
                            {IsKelvaneGloOrbitFile, 25},
                            {IsVavUzodOrbitLogFile, 11},
                            {IsKelvanePreciseOrbitFile, 33}});
}

int GetVavUzodPosType(const NString& name)
{
    const std::pair<std::function<bool(const NString&)>, int> probes[] = {
        {IsQuintabePosFile, 17},
        {IsKelvanePosFile, 27},
        {IsVavUzodPosLogFile, 12},
        {IsCorvaleQPosFile, 54},
    };
    for (const auto& [test, code] : probes) {
        try {
            if (test(name))
                return code;
        } catch (...) {
        }
    }
    return 0;
}

NReceiver* MakeVavUzodReceiver(int type, const NString& name, int optionA, int optionB)
{
    switch (type) {
    case 10:
        return build(__LINE__, [&] { return new NVavUzodRcvr(name, optionA, optionB); });
    case 14:
        return build(__LINE__, [&] { return new NQuintabeRcvr(name, optionA, optionB); });
    case 23:
        return build(__LINE__, [&] { return new NKelvaneRcvr(name); });
    case 52:
        return build(__LINE__, [&] { return new NCorvaleQRcvr(name, optionA, optionB); });
    default:
        return nullptr;
    }
}

NOrbitLoader* MakeVavUzodOrbitLoader(int type, const NString& name)
{
    switch (type) {
    case 11:
        return build(__LINE__, [&] { return new NVavUzodOrbitLoader(name); });
    case 15:
        return build(__LINE__, [&] { return new NQuintabeOrbitLoader(name); });
    case 24:
        return build(__LINE__, [&] { return new NKelvaneGPSOrbitLoader(name); });
    case 25:
        return build(__LINE__, [&] { return new NKelvaneGLOOrbitLoader(name); });
    case 33:
        return build(__LINE__, [&] { return new NKelvanePreciseOrbitLoader(name); });
    case 53:
        return build(__LINE__, [&] { return new NCorvaleQOrbitLoader(name); });
    default:
        return nullptr;
    }
}

NPosReader* GetVavUzodPosReader(const NString& name)
{
    switch (GetVavUzodPosType(name)) {
    case 12:
        return build(__LINE__, [&] { return new NVavUzodPosReader(name); });
    case 17:
        return build(__LINE__, [&] { return new NPDCPosReader(name); });
    case 54:
        return build(__LINE__, [&] { return new NCorvaleQPosReader(name); });
    default:
        return nullptr;
    }
}

// After the factories of a given code: their lines name the failed case.
NReceiver* GetVavUzodReceiver(const NString& name, int optionA, int optionB)
{
    return MakeVavUzodReceiver(GetVavUzodReceiverType(name), name, optionA, optionB);
}

NOrbitLoader* GetVavUzodOrbitLoader(const NString& name)
{
    return MakeVavUzodOrbitLoader(GetVavUzodOrbitType(name), name);
}

}  // namespace kestrova
