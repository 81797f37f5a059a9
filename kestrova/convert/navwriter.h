#pragma once
// RINEX 2.10 GPS and GLONASS navigation files: headers and records in the
// FORTRAN D form navigation files use.

#include "classlib/gnss/nmodel.h"
#include "classlib/gnss/norbit.h"
#include "kestrova/convert/obsheader.h"
#include "kestrova/convert/records.h"
#include "kestrova/convert/rinextext.h"

namespace kestrova {

// The ionosphere and GPS-UTC fields of `info` from the loader.
void FillGpsNavInfo(NOrbitLoader& loader, RinexHeaderInfo& info);
// The GLONASS time-system fields.
void FillGlonassNavInfo(NOrbitLoader& loader, RinexHeaderInfo& info);

void WriteGPSNavHeader(RinexTextFile& file, const RinexHeaderInfo& info, const PKestrovaProgramID& id);
void WriteGLONASSNavHeader(RinexTextFile& file, const RinexHeaderInfo& info,
                           const PKestrovaProgramID& id);

void FormatGPSNavRecord(std::string& out, const NGPSOrbit& orbit);
// The loaders tag GLONASS orbits in UTC, which is what RINEX 2.10 wants as
// the record's epoch.
void FormatGLONASSNavRecord(std::string& out, const NGLOOrbit& orbit, double tauC);

// The fit interval in hours of a GPS orbit (IS-GPS-200 table by IODC).
int FitIntervalHours(int fitIntervalFlag, int iodc);

}  // namespace kestrova
