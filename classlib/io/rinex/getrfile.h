#pragma once
// The RINEX family's type tests and factories: observation files (19), GPS
// navigation files (20) and GLONASS navigation files (21).

#include "classlib/io/rinex/nrinexnav.h"
#include "classlib/io/rinex/nrinexrcvr.h"

namespace kestrova {

// The header summary of a file (opened and closed again when it is not
// open); false when it does not start as RINEX.
bool PeekRinexHeader(NCFile& file, NRinexHeader* header);
bool IsRinexObsFile(NCFile& file);
bool IsRinexNavFile(NCFile& file);
bool IsRinexGlonassNavFile(NCFile& file);

// NXFile when the file cannot be opened.
int GetRinexReceiverType(const NString& name);
int GetRinexOrbitType(const NString& name);
int GetRinexReceiverType(const NCFileSource& source);
int GetRinexOrbitType(const NCFileSource& source);

// Null when the file is not of the kind.
NRinexRcvr* GetRinexReceiver(const NString& name, int includeGPS, int includeGLONASS);
NOrbitLoader* GetRinexOrbitLoader(const NString& name);
NRinexRcvr* GetRinexReceiver(const NCFileSource& source, int includeGPS, int includeGLONASS);
NOrbitLoader* GetRinexOrbitLoader(const NCFileSource& source);

}  // namespace kestrova
