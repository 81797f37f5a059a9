#pragma once
// Type tests and factories of the VavUzod family: a file is recognised by
// the logs found near its start, and the reader of its kind is built.

#include "classlib/bufstr/nstring.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/io/ncfile.h"

namespace kestrova {

// How far into a file each probe looks, in bytes: a log counts when the
// offset just past it lies below the window.
constexpr int64_t kObsWindow = 150000;
constexpr int64_t kOrbitWindow = 15000;
constexpr int64_t kPosWindow = 10000;

bool IsObservationLog(int code);
bool IsEphemerisLog(int code);

// Probes of plain log files; the shared file is closed first when open.
bool IsVavUzodObsLogFile(NCFile& file);
bool IsVavUzodOrbitLogFile(NCFile& file);
bool IsVavUzodPosLogFile(const NString& name);
// Member probes: native observation file (header type 6), GPS and GLONASS
// orbit files (7, 33), precise-orbit file (25, and a loader can be built on
// it) and position file (10).
bool IsKelvaneObsFile(NCFile& file);
bool IsKelvaneOrbitFile(NCFile& file);
bool IsKelvaneGloOrbitFile(NCFile& file);
bool IsKelvanePreciseOrbitFile(NCFile& file);
bool IsKelvanePosFile(const NString& name);
// CorvaleQ data files (header type 36 or 38) with observation, ephemeris or
// position logs near their start.
bool IsCorvaleQObsFile(NCFile& file);
bool IsCorvaleQOrbitFile(NCFile& file);
bool IsCorvaleQPosFile(const NString& name);
// Data-logger files (header type 31 and readable header logs): observation
// or ephemeris logs by the header's flags or near the start, an OEM3
// position log anywhere.
bool IsQuintabeObsFile(NCFile& file);
bool IsQuintabeOrbitFile(NCFile& file);
bool IsQuintabePosFile(const NString& name);

// 10 (or a member code) for an observation file, 0 when not of the family;
// NXFile when the file cannot be opened.
int GetVavUzodReceiverType(const NString& name);
// 11 (or a member code) for an ephemeris file; NXFile when it cannot be opened.
int GetVavUzodOrbitType(const NString& name);
// 12 (or a member code) for a position file; 0 for anything else.
int GetVavUzodPosType(const NString& name);

// The reader of the file's code, owned by the caller; null for a file of
// another kind. Errors of the class library pass; any other failure becomes
// an NCException with code 0 naming this module and the case's line.
NReceiver* GetVavUzodReceiver(const NString& name, int optionA, int optionB);
NOrbitLoader* GetVavUzodOrbitLoader(const NString& name);
NPosReader* GetVavUzodPosReader(const NString& name);
// The same for the code a type test already gave, without testing again.
NReceiver* MakeVavUzodReceiver(int type, const NString& name, int optionA, int optionB);
NOrbitLoader* MakeVavUzodOrbitLoader(int type, const NString& name);
// The same for the code a type test already gave, without testing again.
NReceiver* MakeVavUzodReceiver(int type, const NString& name, int optionA, int optionB);
NOrbitLoader* MakeVavUzodOrbitLoader(int type, const NString& name);

}  // namespace kestrova
