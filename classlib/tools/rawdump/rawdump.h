#pragma once
// The canonical dump of what a reader family makes of a file: type codes,
// one line per satellite per epoch, orbits, models, sites and positions, in
// one text form for every family, so that readers can be compared with each
// other and with outside decoders. A developer and test tool, not a feature.

#include <iosfwd>
#include <span>
#include <vector>
#include <string>

#include "classlib/bufstr/nstring.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/io/dispatch/families.h"

namespace rawdump {

// One reader family: the conversion library's own row (families.h).
using Family = kestrova::ReaderFamily;

// Every family, in the order the conversion's dispatch asks them.
std::span<const Family> Families();

enum Section : unsigned {
    kTypes = 1,
    kHeader = 2,
    kEpochs = 4,
    kSites = 8,
    kModels = 16,
    kOrbits = 32,
    kPositions = 64,
    kAll = 127,
};

// "G07", "R05" (slot of a GLONASS satellite number 38-61), else "X<n>".
std::string SatName(int satellite);

// The canonical lines; each ends with a line feed.
void PrintTime(std::ostream& out, const ::NGPSTime& t);
void PrintEpoch(std::ostream& out, const kestrova::NReceiverEpoch& epoch);
void PrintHeader(std::ostream& out, const kestrova::NReceiverHeader& header);
void PrintSite(std::ostream& out, const kestrova::NSiteObs& site);
void PrintOrbit(std::ostream& out, kestrova::NOrbit& orbit);
void PrintModels(std::ostream& out, kestrova::NOrbitLoader& loader);
void PrintPosition(std::ostream& out, const kestrova::NEpochPosition& fix);

// Dumps the sections of one file with the first family whose test answers
// for each kind of reader. Returns 0, or 2 when the file cannot be read (what
// went wrong is written to err).
int Dump(std::ostream& out, std::ostream& err, const std::string& file, unsigned sections,
         std::span<const Family> families);

}  // namespace rawdump
