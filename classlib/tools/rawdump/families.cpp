// The reader families the dump tool asks, in this order. Adding a family is
// one line: its name, type tests and factories (null where it has none).
// Receiver factories get the conversion's channel options (GPS and GLONASS).

#include "classlib/tools/rawdump/rawdump.h"

#include "classlib/io/ashtech/ashtorb.h"
#include "classlib/io/ashtech/ashtrcvr.h"
#include "classlib/io/ashtech/getufile.h"
#include "classlib/io/cmc/getcmcfile.h"
#include "classlib/io/doltrak/getdtkfile.h"
#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/pellion/getpellionfile.h"
#include "classlib/io/qnt/getqntfile.h"
#include "classlib/io/trimble/gettfile.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "classlib/io/zeiss/nzeiss.h"

namespace rawdump {

using namespace kestrova;

namespace {

const std::vector<Family> kFamilies = {
    {"zeiss", GetZeissReceiverType, GetZeissOrbitType, nullptr, GetZeissReceiver,
     GetZeissOrbitLoader, nullptr},
    {"vavuzod", GetVavUzodReceiverType, GetVavUzodOrbitType, GetVavUzodPosType,
     [](const NString& f) { return GetVavUzodReceiver(f, 1, 1); }, GetVavUzodOrbitLoader,
     GetVavUzodPosReader},
    {"ashtech", GetAshtechReceiverType, GetAshtechOrbitType, nullptr,
     [](const NString& f) -> NReceiver* { return GetAshtechReceiver(f); },
     [](const NString& f) -> NOrbitLoader* { return GetAshtechOrbitLoader(f); }, nullptr},
    {"hlq", GetHLQType, GetHLQType, nullptr, GetHLQReceiver, GetHLQOrbitLoader, nullptr},
    {"qnt", GetQNTType, GetQNTType, nullptr, GetQNTReceiver, GetQNTOrbitLoader, nullptr},
    {"trimble", GetTrimbleReceiverType, GetTrimbleOrbitType, nullptr, GetTrimbleReceiver,
     GetTrimbleOrbitLoader, nullptr},
    {"ufile", GetUFOType, GetUFOType, nullptr, GetUFOReceiver, GetUFOOrbitLoader, nullptr},
    // Before CMC: a Pellion file holds CMC frames behind its header.
    {"pellion", GetPellionReceiverType, GetPellionOrbitType, nullptr, GetPellionReceiver,
     GetPellionOrbitLoader, nullptr},
    {"cmc", GetCMCReceiverType, GetCMCOrbitType, nullptr,
     [](const NString& f) { return GetCMCReceiver(f, 0); }, GetCMCOrbitLoader, nullptr},
    {"doltrak", GetDoltrakReceiverType, GetDoltrakOrbitType, nullptr,
     [](const NString& f) -> NReceiver* { return GetDoltrakReceiver(f); },
     [](const NString& f) -> NOrbitLoader* { return GetDoltrakOrbitLoader(f); }, nullptr},
};

}  // namespace

std::span<const Family> Families() { return kFamilies; }

}  // namespace rawdump
