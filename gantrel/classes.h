#pragma once
// The job filter's classes that other code of the module creates directly:
// the two export filters and the remote job access, and the ids of the
// filters.

#include "gantrel/cefilter.h"
#include "gantrel/interfaces.h"
#include "gantrel/pellionjob.h"

namespace gantrel {

inline constexpr CLSID CLSID_PellionStaticFilterClass =
    MakeGuid(0xA4BD87EF, 0xE3E8, 0x11D5, 0xA7, 0xAA, 0x00, 0x60, 0x67, 0x72, 0x16, 0x4E);
inline constexpr CLSID CLSID_PellionKinematicFilterClass =
    MakeGuid(0xA4BD87F0, 0xE3E8, 0x11D5, 0xA7, 0xAA, 0x00, 0x60, 0x67, 0x72, 0x16, 0x4E);
inline constexpr IID IID_IGantrelClass =
    MakeGuid(0xA4BD87EE, 0xE3E8, 0x11D5, 0xA7, 0xAA, 0x00, 0x60, 0x67, 0x72, 0x16, 0x4E);

// New objects with one reference each.
ICeFileFilter* NewFilter();
ICePellionJob* NewRemoteJobAccess();

// Writes the job XML of the device job `\My Documents\Travek Pellion\<name>.<ext>`
// of `source` to the site's destination stream; the stream is closed and kept
// whatever happens.
HRESULT ConvertJobForFilter(ICeFileFilterSite* site, const CFF_SOURCEFILE* source);

}  // namespace gantrel
