#pragma once
// File-type dispatch: runs the reader families' type tests in a fixed order,
// takes the first family that recognises the file and builds its source.
// Every source returned is a new object the caller deletes. A file no family
// recognises gives null; a file that cannot be opened raises NXFile.

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/gnss/nmodel.h"

namespace kestrova {

// A family failed on a file it had recognised: code 5 building a receiver,
// code 3 building an orbit loader.
class NXGetFile : public NCException {
public:
    enum : int { kOrbitSource = 3, kReceiver = 5 };
    explicit NXGetFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// The same for position readers (code 3).
class NXGetPos : public NCException {
public:
    explicit NXGetPos(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

int GetReceiverType(const NString& name);
// gpsOption and gloOption keep GPS and GLONASS measurements (VavUzod-style
// readers); cmcWeek is the CMC readers' reference week (0 for none).
NReceiver* GetReceiver(const NString& name, int gpsOption, int gloOption, int cmcWeek);

int GetOrbitType(const NString& name);
NOrbitLoader* GetOrbitLoader(const NString& name);

// Which family's type test recognised a file as an orbit source and the code
// it gave, so that another loader of the same file needs no tests.
struct OrbitSourceKind {
    int family = -1;  // place in the dispatch order; -1 not known yet
    int type = 0;
};
// GetOrbitLoader that fills `kind` when it is not known yet and otherwise
// builds the loader of that kind at once: what GetOrbitLoader gives for the
// file, errors alike.
NOrbitLoader* GetOrbitLoader(const NString& name, OrbitSourceKind& kind);

NPosReader* GetPosReader(const NString& name);

}  // namespace kestrova
