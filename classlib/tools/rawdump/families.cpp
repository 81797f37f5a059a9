// The tool asks the families the conversion asks, in the same order, so that
// a dump shows what a conversion makes of the file.

#include "classlib/tools/rawdump/rawdump.h"

namespace rawdump {

std::span<const Family> Families() { return kestrova::ReaderFamilies(); }

}  // namespace rawdump
