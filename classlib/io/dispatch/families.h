#pragma once
// The reader families of the conversion library in the order the file-type
// dispatch asks them: the one table behind GetReceiverType, GetOrbitType,
// GetPosReader and their factories, and the one the dump tool walks, so that
// the tool shows what a conversion makes of a file. Adding a family is one
// row here.

#include <span>
#include <string>

#include "classlib/bufstr/nstring.h"
#include "classlib/gnss/nmodel.h"

namespace kestrova {

// One family: its type tests and factories, null where it has no reader of
// that kind. A factory runs its own type test and answers null for a file that
// is not its family's. `receiver` builds with the conversion's options (GPS
// and GLONASS measurements kept, no reference week); a family whose receiver
// takes options also gives `receiverWithOptions`.
struct ReaderFamily {
    const char* name;
    int (*receiverType)(const NString& file);
    int (*orbitType)(const NString& file);
    int (*posType)(const NString& file);
    NReceiver* (*receiver)(const NString& file);
    NOrbitLoader* (*orbitLoader)(const NString& file);
    NPosReader* (*posReader)(const NString& file);
    NReceiver* (*receiverWithOptions)(const NString& file, int gpsOption, int gloOption, int cmcWeek) = nullptr;
    // Builders for the code the family's own type test gave, which skip the
    // factories' second test; null where the family has none.
    NReceiver* (*receiverOfType)(const NString& file, int type, int gpsOption, int gloOption) = nullptr;
    NOrbitLoader* (*orbitLoaderOfType)(const NString& file, int type) = nullptr;
    // What the family's loader, read through, left out, for the user; empty
    // when nothing. Null where the family's loaders leave nothing out.
    std::string (*orbitsLeftOut)(const NOrbitLoader& loader) = nullptr;
};

std::span<const ReaderFamily> ReaderFamilies();

}  // namespace kestrova
