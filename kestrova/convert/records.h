#pragma once
// The records that pass between the conversion dialog, the driver, the
// header reader, the converter and the RINEX writers.

#include <cstdint>
#include <string>

#include "classlib/gnss/ngpstime.h"
#include "classlib/gnss/nmodel.h"
#include "classlib/list/nclist.h"

namespace kestrova {

// The calling program's identity as the host passes it across the library
// boundary: 17 bytes without gaps (name of 8 characters and a NUL, blank
// padded by the host; major; minor).
#pragma pack(push, 1)
struct PKestrovaProgramID {
    char name[9] = {};
    int32_t major = 0;
    int32_t minor = 0;
};
#pragma pack(pop)
static_assert(sizeof(PKestrovaProgramID) == 17);

// Pads or cuts the name to 8 characters as the host does.
PKestrovaProgramID MakeProgramId(const char* name, int32_t major, int32_t minor);

// The five file names of one selected input file.
struct ConversionFileNames {
    std::string obsOutput;
    std::string gpsNavOutput;
    std::string gloNavOutput;
    std::string obsInput;
    std::string ephInput;  // the dialog sets it equal to obsInput
};

// Whether an output would overwrite the input or another output. Names are
// compared as the files they reach (links, "..", different spellings of one
// file), and as texts whatever their letter case, since a folder on a
// card or a Windows share may not tell the cases apart.
bool HasNameConflict(const ConversionFileNames& files);
bool IsSameFile(const std::string& a, const std::string& b);

// Widths of the header texts: what a RINEX header field holds. Texts are
// stored whole and cut to these widths where they are written or edited.
namespace field {
constexpr size_t kAgency = 20;
constexpr size_t kMarkerName = 60;
constexpr size_t kMarkerNumber = 20;
constexpr size_t kAntennaSerial = 20;
constexpr size_t kAntennaType = 20;
constexpr size_t kOffset = 14;
constexpr size_t kObserver = 20;
constexpr size_t kOrganization = 40;
constexpr size_t kComments = 600;
constexpr size_t kReceiverText = 20;
}  // namespace field

// `text` cut to at most `width` characters.
std::string Bounded(const std::string& text, size_t width);

// The conversion options of one input file.
struct PKestrovaOptions {
    std::string agency;
    std::string markerName;
    std::string markerNumber;
    std::string antennaSerial;
    std::string antennaType;
    std::string antennaHeight;  // decimal texts, metres
    std::string eastOffset;
    std::string northOffset;
    std::string observer;
    std::string organization;
    std::string comments;
    bool alignedOnly = true;
    bool gpsOnly = true;
    bool noC2 = true;
    NCPTList<NSiteObs> siteObsList;
};

constexpr int kSatelliteSlots = 61;  // numbers 1-32 GPS, 38-61 GLONASS

// What the converter's first pass learns about the file.
struct RinexObsStats {
    // Earth-centred WGS84 metres; all zero when no position is known.
    double approxPosition[3] = {};
    // Observation interval in seconds; 0 when none was found.
    double interval = 0;
    NGPSTime firstEpoch;
    NGPSTime lastEpoch;
    int32_t satEpochs[kSatelliteSlots] = {};
    // Values written per satellite and kind (ObsValueKind), blanks and
    // zeros not counted.
    int32_t satValues[kSatelliteSlots][7] = {};
};

// Result codes of one conversion.
enum ConvertResult : int {
    kConverted = 0,
    kCannotCreateOutput = 1,
    kInvalidInput = 2,
    kNoGpsOrbits = 3,
    kCancelled = 4,
    kDiskFull = 5,
    kNoGloOrbits = 6,
    kWriteFailed = 7,  // an output could not be written whole (a file size limit, an I/O error)
};

}  // namespace kestrova
