// The reader families the dump tool asks, in this order. Adding a family is
// one line: its name, type tests and factories (null where it has none).
// Receiver factories get the conversion's channel options (GPS and GLONASS).

#include "classlib/tools/rawdump/rawdump.h"

namespace rawdump {

namespace {

const std::vector<Family> kFamilies = {
};

}  // namespace

std::span<const Family> Families() { return kFamilies; }

}  // namespace rawdump
