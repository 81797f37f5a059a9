/*
 * Lays out, in one constant table, the type tests and builders of the reader families. A caller
 * walks the rows in order and stops at the first test that gives a nonzero code, so the place of a
 * row decides who gets a file that two tests would accept. The VavUzod row goes through local
 * wrappers that also accept three kinds of observation file as orbit sources, and the code they
 * give has to go back to the same row's builder.
 */
#include "classlib/io/dispatch/families.h"

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/corvaleq/ncorvaleqorb.h"
#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/quintabe/nquintaberdr.h"
#include "classlib/io/sp3/getsp3file.h"
#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/io/vavuzod/nvavorb.h"
#include "classlib/io/zeiss/nzeiss.h"

namespace kestrova {

namespace {

// The codes come in pairs: VavUzodOrbitType turns the receiver code of a pair into its ephemeris
// code, and the loader switch below expects that second code.
constexpr int kVavUzodLogObservations = 10;
constexpr int kVavUzodLogEphemerides = 11;
constexpr int kQuintabeObservations = 14, kQuintabeEphemerides = 15;
constexpr int kCorvaleQObservations = 52, kCorvaleQEphemerides = 53;

// The family's orbit test looks only at the start of a log file, but a log
// file of observations may log its ephemerides later, and its family's loader
// finds them: such a file counts as the family's file of ephemerides. Later
// families are not asked (they would scan the file).
int VavUzodOrbitType(const NString& name)
{
    // The family's orbit test has the first word; the receiver test runs when it gives 0.
    if (int t = GetVavUzodOrbitType(name))
        return t;
    // An observation file with code 10 is reported as 11 here without a search for ephemerides, so
    // a loader may turn out to have none to give. Other receiver codes give 0, which leaves the
    // file to the later rows.
    switch (GetVavUzodReceiverType(name)) {
    case kVavUzodLogObservations: return kVavUzodLogEphemerides;
    case kQuintabeObservations: return kQuintabeEphemerides;
    case kCorvaleQObservations: return kCorvaleQEphemerides;
    default: return 0;
    }
}

// Trusts the code it is given and tests nothing itself. Code 0 gives null, and otherwise the
// caller owns the loader.
NOrbitLoader* VavUzodOrbitLoaderOfType(const NString& name, int type)
{
    switch (type) {
    case 0: return nullptr;
    // These three also for files of observations (see VavUzodOrbitType).
    case kVavUzodLogEphemerides: return new NVavUzodOrbitLoader(name);
    case kQuintabeEphemerides: return new NQuintabeOrbitLoader(name);
    case kCorvaleQEphemerides: return new NCorvaleQOrbitLoader(name);
    default: return MakeVavUzodOrbitLoader(type, name);
    }
}

NOrbitLoader* VavUzodOrbitLoader(const NString& name) { return VavUzodOrbitLoaderOfType(name, VavUzodOrbitType(name)); }

// Entries follow the member order of ReaderFamily, and those left off the end stay null. Where a
// lambda names its result type, it is because function pointers with different result types do not
// convert to one another.
const ReaderFamily kFamilies[] = {
    {"vavuzod", GetVavUzodReceiverType, VavUzodOrbitType, GetVavUzodPosType,
     [](const NString& f) { return GetVavUzodReceiver(f, 1, 1); }, VavUzodOrbitLoader, GetVavUzodPosReader,
     [](const NString& f, int gps, int glo, int) { return GetVavUzodReceiver(f, gps, glo); },
     [](const NString& f, int type, int gps, int glo) { return MakeVavUzodReceiver(type, f, gps, glo); },
     VavUzodOrbitLoaderOfType},
    {"zeiss", nullptr, GetZeissOrbitType, nullptr, nullptr, GetZeissOrbitLoader, nullptr, nullptr, nullptr,
     [](const NString& f, int) { return MakeZeissOrbitLoader(f); }},
    {"sp3", nullptr, GetSP3Type, nullptr, nullptr, [](const NString& f) -> NOrbitLoader* { return GetSP3OrbitLoader(f); },
     nullptr, nullptr, nullptr, nullptr,
     [](const NOrbitLoader& l) {
         // The table passes the base class, so a loader of another class gives an empty text here.
         const auto* sp3 = dynamic_cast<const NSP3PreciseOrbitLoader*>(&l);
         return sp3 ? sp3->UnnumberedMessage() : std::string();
     }},
    // Before CMC: a Pellion file holds CMC frames behind its header.
    {"pellion", GetPellionReceiverType, GetPellionOrbitType, nullptr, GetPellionReceiver, GetPellionOrbitLoader,
     nullptr},
    {"cmc", GetCMCReceiverType, GetCMCOrbitType, nullptr, [](const NString& f) { return GetCMCReceiver(f, 0); },
     GetCMCOrbitLoader, nullptr, [](const NString& f, int, int, int week) { return GetCMCReceiver(f, week); }},
    {"doltrak", GetDoltrakReceiverType, GetDoltrakOrbitType, nullptr,
     [](const NString& f) -> NReceiver* { return GetDoltrakReceiver(f); },
     [](const NString& f) -> NOrbitLoader* { return GetDoltrakOrbitLoader(f); }, nullptr, nullptr,
     [](const NString& f, int, int, int) -> NReceiver* { return MakeDoltrakReceiver(f); },
     [](const NString& f, int) -> NOrbitLoader* { return MakeDoltrakOrbitLoader(f); }},
    {"ashtech", GetAshtechReceiverType, GetAshtechOrbitType, nullptr,
     [](const NString& f) -> NReceiver* { return GetAshtechReceiver(f); },
     [](const NString& f) -> NOrbitLoader* { return GetAshtechOrbitLoader(f); }, nullptr},
    {"hlq", GetHLQType, GetHLQType, nullptr, GetHLQReceiver, GetHLQOrbitLoader, nullptr},
    {"qnt", GetQNTType, GetQNTType, nullptr, GetQNTReceiver, GetQNTOrbitLoader, nullptr},
    {"trimble", GetTrimbleReceiverType, GetTrimbleOrbitType, nullptr, GetTrimbleReceiver, GetTrimbleOrbitLoader,
     nullptr},
    {"ufile", GetUFOType, GetUFOType, nullptr, GetUFOReceiver, GetUFOOrbitLoader, nullptr},
};

}  // namespace

// The array is static, so the span and indexes into it hold for the whole run.
std::span<const ReaderFamily> ReaderFamilies() { return kFamilies; }

}  // namespace kestrova
