// The reader families the dump tool asks, in this order. Adding a family is
// one line: its name, type tests and factories (null where it has none).
// Receiver factories get the conversion's channel options (GPS and GLONASS).

#include "classlib/tools/rawdump/rawdump.h"

#include "classlib/io/vavtype/nvavtype.h"

namespace rawdump {

using namespace kestrova;

namespace {

const std::vector<Family> kFamilies = {
    {"vavuzod", GetVavUzodReceiverType, GetVavUzodOrbitType, GetVavUzodPosType,
     [](const NString& f) { return GetVavUzodReceiver(f, 1, 1); }, GetVavUzodOrbitLoader,
     GetVavUzodPosReader},
};

}  // namespace

std::span<const Family> Families() { return kFamilies; }

}  // namespace rawdump
