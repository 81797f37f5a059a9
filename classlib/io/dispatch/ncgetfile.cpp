#include "classlib/io/dispatch/ncgetfile.h"

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/corvaleq/ncorvaleqfile.h"
#include "classlib/io/corvaleq/ncorvaleqorb.h"
#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/native/nkvfile.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/quintabe/nquintabefile.h"
#include "classlib/io/quintabe/nquintaberdr.h"
#include "classlib/io/sp3/getsp3file.h"
#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/vavuzod/nvavpos.h"
#include "classlib/io/zeiss/nzeiss.h"

namespace kestrova {

namespace {

constexpr int kVavUzodLogObservations = 10;
constexpr int kVavUzodLogEphemerides = 11;
constexpr int kQuintabeObservations = 14, kQuintabeEphemerides = 15;
constexpr int kCorvaleQObservations = 52, kCorvaleQEphemerides = 53;

// A family's file-format error on a file it recognised becomes the dispatch's
// own error; everything else (NXFile, reader errors) passes unchanged.
template <class Build>
auto Guarded(int code, Build build) -> decltype(build())
{
    try {
        return build();
    } catch (const NXCMCFile&) {
        throw NXGetFile(code);
    } catch (const NXDoltrakFile&) {
        throw NXGetFile(code);
    } catch (const NXVavUzodDataFile&) {
        throw NXGetFile(code);
    } catch (const NXKelvaneDataFile&) {
        throw NXGetFile(code);
    } catch (const NXUFOFile&) {
        throw NXGetFile(code);
    } catch (const NXCorvaleQFile&) {
        throw NXGetFile(code);
    } catch (const NXQuintabeFile&) {
        throw NXGetFile(code);
    }
}

}  // namespace

int GetReceiverType(const NString& name)
{
    if (int t = GetVavUzodReceiverType(name))
        return t;
    // A Pellion file holds CMC frames behind its header: asked first.
    if (int t = GetPellionReceiverType(name))
        return t;
    if (int t = GetCMCReceiverType(name))
        return t;
    if (int t = GetDoltrakReceiverType(name))
        return t;
    if (int t = GetAshtechReceiverType(name))
        return t;
    if (int t = GetHLQType(name))
        return t;
    if (int t = GetQNTType(name))
        return t;
    if (int t = GetTrimbleReceiverType(name))
        return t;
    return GetUFOType(name);
}

NReceiver* GetReceiver(const NString& name, int gpsOption, int gloOption, int cmcWeek)
{
    return Guarded(NXGetFile::kReceiver, [&]() -> NReceiver* {
        switch (GetReceiverType(name)) {
        case 2:
            return GetAshtechReceiver(name);
        case 10: case 14: case 23: case 52:
            return GetVavUzodReceiver(name, gpsOption, gloOption);
        case 30:
            return GetTrimbleReceiver(name);
        case 36: case 59:
            return GetCMCReceiver(name, cmcWeek);
        case 44:
            return GetHLQReceiver(name);
        case 45:
            return GetQNTReceiver(name);
        case 46:
            return GetUFOReceiver(name);
        case 48:
            return GetPellionReceiver(name);
        case 56:
            return GetDoltrakReceiver(name);
        default:
            return nullptr;
        }
    });
}

int GetOrbitType(const NString& name)
{
    if (int t = GetVavUzodOrbitType(name))
        return t;
    // The orbit test of a log file looks only at its start; a log file of
    // observations may log its ephemerides later, and its family's loader
    // finds them. Later families are not asked (they would scan the file).
    switch (GetVavUzodReceiverType(name)) {
    case kVavUzodLogObservations: return kVavUzodLogEphemerides;
    case kQuintabeObservations: return kQuintabeEphemerides;
    case kCorvaleQObservations: return kCorvaleQEphemerides;
    default: break;
    }
    if (int t = GetZeissOrbitType(name))
        return t;
    if (int t = GetSP3Type(name))
        return t;
    if (int t = GetPellionOrbitType(name))
        return t;
    if (int t = GetCMCOrbitType(name))
        return t;
    if (int t = GetAshtechOrbitType(name))
        return t;
    if (int t = GetHLQType(name))
        return t;
    if (int t = GetQNTType(name))
        return t;
    if (int t = GetTrimbleOrbitType(name))
        return t;
    if (int t = GetUFOType(name))
        return t;
    return GetDoltrakOrbitType(name);
}

NOrbitLoader* GetOrbitLoader(const NString& name)
{
    try {
        return Guarded(NXGetFile::kOrbitSource, [&]() -> NOrbitLoader* {
            switch (GetOrbitType(name)) {
            case 3:
                return GetAshtechOrbitLoader(name);
            case kVavUzodLogEphemerides:
                // These three also for files of observations (see GetOrbitType).
                return new NVavUzodOrbitLoader(name);
            case kQuintabeEphemerides:
                return new NQuintabeOrbitLoader(name);
            case kCorvaleQEphemerides:
                return new NCorvaleQOrbitLoader(name);
            case 24: case 25: case 33:
                return GetVavUzodOrbitLoader(name);
            case 28:
                return GetSP3OrbitLoader(name);
            case 31:
                return GetTrimbleOrbitLoader(name);
            case 37: case 60:
                return GetCMCOrbitLoader(name);
            case 40:
                return GetZeissOrbitLoader(name);
            case 44:
                return GetHLQOrbitLoader(name);
            case 45:
                return GetQNTOrbitLoader(name);
            case 46:
                return GetUFOOrbitLoader(name);
            case 49:
                return GetPellionOrbitLoader(name);
            case 57:
                return GetDoltrakOrbitLoader(name);
            default:
                return nullptr;
            }
        });
    } catch (const NXGetSP3File& e) {
        throw NXGetSP3File(e);
    }
}

NPosReader* GetPosReader(const NString& name)
{
    try {
        return GetVavUzodPosReader(name);
    } catch (const NXVavUzodPosReader& e) {
        if (e.Code() == NXVavUzodPosReader::kNoPosition)
            return nullptr;
        throw NXGetPos(3);
    }
}

}  // namespace kestrova
