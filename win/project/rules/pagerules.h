#pragma once
// The parameter pages of the projection edit dialog without their windows:
// which page edits which projection type, which field holds which parameter
// of the definition, and how each page shows a definition and writes it back.
// A page's window mirrors a VPageState: texts of the length and scale edits,
// angles in radians for its degree-minute-second fields, and the choices of
// the UTM and Swiss pages.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "indep/project/projdef.h"

enum class VPageKind {
    Utm, StatePlane, LambertConic, Mercator, PolarStereo, Polyconic, EquidistantConic, TransverseMercator,
    Stereographic, LambertAzimuthal, AzimuthalEquidistant, HotineTwoPoint, Alaska, HotineAzimuth,
    DoubleStereographic, NewZealand, Swiss, Krovak, Eov, Geographic
};

enum class VFieldKind {
    Latitude,      // degrees, minutes, seconds with N/S
    Longitude,     // the same with E/W
    Angle,         // without a visible hemisphere list (longitude range)
    AngleLatitude, // without a visible hemisphere list (latitude range)
    Length,        // metres, -20000000 to 20000000, 3 decimals shown
    Scale,         // ratio, 0.0001 to the page's maximum
};

struct VPageField {
    const char* label;
    int control;
    VFieldKind kind;
    int param;
    int decimals = 3;  // shown decimals of a length or scale edit
    int textLimit = 14;
};

struct VPageInfo {
    VPageKind kind;
    const char* className;
    int dialog;
    std::vector<VPageField> fields;
    double scaleMax = 10.0;
    bool latitudeLocked = false;  // the origin latitude is shown only (polar stereographic)
    const char* fixedText = nullptr;
    bool IsAngle(const VPageField& f) const { return f.kind != VFieldKind::Length && f.kind != VFieldKind::Scale; }
};

// The page of a projection type; null for a type no page edits (the local
// grid has its own dialog).
const VPageInfo* PageInfoForType(int16_t type);
// The bounds the edit of a length or scale field accepts.
void FieldBounds(const VPageInfo& page, const VPageField& field, double* minimum, double* maximum);

enum class VUtmMode { Auto, Manual, Zone };

// What a page shows. Angles are the values of the degree-minute-second
// fields (radians); texts those of the length and scale edits.
struct VPageState {
    std::string shortName = "Short";
    std::string longName = "Long";
    std::map<int, std::string> texts;
    std::map<int, double> angles;
    // UTM page.
    VUtmMode utmMode = VUtmMode::Auto;
    double utmCentralMeridian = 0;
    bool utmManualNorth = true;
    std::string utmZoneText;  // the zone list's text; empty with no selection
    bool utmZoneNorth = true;
    // Swiss page.
    bool swissLv95 = false;
};

// Where a page tells its host which units row and datum go with what it
// shows (the units-and-datum message).
class VPageHost {
public:
    virtual ~VPageHost() = default;
    // unitsRow: position in the sorted units list (1 "Meters", 2 "US Feet").
    virtual void UnitsAndDatum(int unitsRow, int16_t datumId) = 0;
};

enum : int { kUnitsRowIntlFeet = 0, kUnitsRowMeters = 1, kUnitsRowUsFeet = 2 };

class VProjectionPageRules {
public:
    VProjectionPageRules(const VPageInfo& info, VPageHost* host);
    virtual ~VProjectionPageRules() = default;

    const VPageInfo& Info() const { return info_; }
    VPageState& State() { return state_; }
    const VPageState& State() const { return state_; }

    // The page's window exists: its first texts (and, on the Swiss page, the
    // units and datum of the variant shown).
    virtual void Setup();
    virtual void SetDefinition(const VProjectionDef& def);
    virtual void GetDefinition(VProjectionDef& def) const;
    virtual bool CanEdit(const VProjectionDef&) { return true; }
    virtual bool DatumFilterOn() const { return false; }
    virtual int16_t DatumFilter() const { return 0; }

    // The first field whose text its validator refuses, with the refusal
    // ("Input value is not between %s and %s"); nullopt when all pass.
    struct FieldError {
        int control;
        std::string message;
    };
    virtual std::optional<FieldError> CheckFields() const;

    // UTM page.
    void SelectUtmMode(VUtmMode mode) { state_.utmMode = mode; }
    // Swiss page.
    void SelectSwiss(bool lv95);

protected:
    const VPageInfo& info_;
    VPageHost* host_;
    VPageState state_;
};

// The page for the type of the definition being edited; a type no page edits
// is an internal error (assertion).
std::unique_ptr<VProjectionPageRules> CreateProjectionPageRules(int16_t editType, VPageHost* host);

// Names are copied trimmed of leading and trailing blanks and cut to the
// record's field.
void vStorePageNames(const VPageState& state, VProjectionDef& def);
// The number a length or scale edit holds (0 for no number, as the runtime's atof).
double dReadFieldNumber(const std::string& text);
std::string sFormatFixed(double value, int decimals);
std::string sTrimBlanks(const std::string& text);
// A record's text field up to its first NUL.
template <std::size_t N>
std::string sRecordText(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::string(field, n);
}
