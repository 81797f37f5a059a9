/*
 * Holds the constant tables of ellipsoids, projection types, definitions and state plane zones
 * that mkprjdata turns into record files. Each function builds its vector on the first call and
 * returns a reference to that one static copy, so the reference stays valid after the call and
 * callers share it read-only. Row order is part of the data: ellipsoid codes, user definition ids
 * and zone ids are counted from it while the files are written.
 */
#include "indep/project/sysdata/systables.h"

#include "indep/project/projdef.h"

namespace systables {

// A row's position is its code, counting from 0, so Krassovsky 1940 has code 5 and the last row
// 24. Add new rows at the end: one inserted higher up would shift the codes below it and make
// datums point to the wrong ellipsoid. A row gives either an inverse flattening with b left 0, or
// 0 and b itself. Clarke 1866 and GRS 1984/WGS84 use the second form, and the writer takes their b
// unchanged.
const std::vector<EllipsoidRow>& ellipsoids() {
    // Codes 0, 2, 4, 8 and 23 carry the built-in datums; code 8 holds the
    // semi-minor axis the engine's default geographic system uses.
    static const std::vector<EllipsoidRow> rows = {
        {"Clarke 1866", "Clarke 1866 (NAD27)", 6378206.4, 0, 6356583.8},
        {"Clarke 1880", "Clarke 1880 (RGS)", 6378249.145, 293.465, 0},
        {"Bessel 1841", "Bessel 1841", 6377397.155, 299.1528128, 0},
        {"Airy 1830", "Airy 1830", 6377563.396, 299.3249646, 0},
        {"International 1924", "International 1924 (Hayford 1909)", 6378388.0, 297.0, 0},
        {"Krassovsky 1940", "Krassovsky 1940", 6378245.0, 298.3, 0},
        {"Everest 1830", "Everest 1830 (1937 adjustment)", 6377276.345, 300.8017, 0},
        {"GRS 1980", "Geodetic Reference System 1980", 6378137.0, 298.257222101, 0},
        {"GRS 1984/WGS84", "GRS 1984/WGS84", 6378137.0, 0, 6356752.31414},
        {"WGS 1972", "World Geodetic System 1972", 6378135.0, 298.26, 0},
        {"Australian National", "Australian National Spheroid", 6378160.0, 298.25, 0},
        {"Modified Airy", "Modified Airy (Ireland 1965)", 6377340.189, 299.3249646, 0},
        {"Modified Everest", "Modified Everest (Malaysia 1948)", 6377304.063, 300.8017, 0},
        {"Helmert 1906", "Helmert 1906", 6378200.0, 298.3, 0},
        {"Hough 1960", "Hough 1960", 6378270.0, 297.0, 0},
        {"South American 1969", "South American 1969", 6378160.0, 298.25, 0},
        {"Fischer 1960", "Fischer 1960 (Mercury)", 6378166.0, 298.3, 0},
        {"Mod. Fischer 1960", "Modified Fischer 1960 (South Asia)", 6378155.0, 298.3, 0},
        {"Fischer 1968", "Fischer 1968", 6378150.0, 298.3, 0},
        {"Walbeck", "Walbeck", 6376896.0, 302.78, 0},
        {"Bessel Namibia", "Bessel 1841 (Namibia)", 6377483.865, 299.1528128, 0},
        {"Everest Sabah", "Everest (Sabah and Sarawak)", 6377298.556, 300.8017, 0},
        {"WGS 1966", "World Geodetic System 1966", 6378145.0, 298.25, 0},
        {"GRS 1967", "Geodetic Reference System 1967", 6378160.0, 298.247167427, 0},
        {"Clarke 1880 IGN", "Clarke 1880 (IGN)", 6378249.2, 293.4660212936269, 0},
    };
    return rows;
}

// The type number is stored in the record, so it does not depend on the row's position and may
// have gaps. GetByType returns the first match, so a number must appear only once. The texts go
// into fixed fields of 12 and 60 bytes; names such as "Equid. Conic" already take all 12.
const std::vector<TypeRow>& projectionTypes() {
    static const std::vector<TypeRow> rows = {
        {1, "UTM Auto", "Universal Transverse Mercator, zone from the position"},
        {2, "State Pl 27", "State Plane Coordinate System 1927"},
        {4, "Lambert 2SP", "Lambert Conformal Conic, two standard parallels"},
        {5, "Mercator", "Mercator"},
        {6, "Polar Stereo", "Polar Stereographic"},
        {7, "Polyconic", "Polyconic"},
        {8, "Equid. Conic", "Equidistant Conic, one standard parallel"},
        {9, "Trans. Merc.", "Transverse Mercator"},
        {10, "Stereograph.", "Stereographic (sphere)"},
        {11, "Lambert Azim", "Lambert Azimuthal Equal Area (sphere)"},
        {12, "Azim. Equid.", "Azimuthal Equidistant (sphere)"},
        {20, "Hotine A", "Hotine Oblique Mercator, central line through two points"},
        {23, "Alaska Conf.", "Modified Stereographic Conformal (Alaska)"},
        {51, "Hotine B", "Hotine Oblique Mercator, central line by azimuth"},
        {52, "UTM Manual", "Universal Transverse Mercator, zone from a meridian"},
        {53, "UTM Zone", "Universal Transverse Mercator, given zone"},
        {54, "State Pl 83", "State Plane Coordinate System 1983"},
        {55, "Double Ster.", "Double (Oblique) Stereographic"},
        {56, "NZ Map Grid", "New Zealand Map Grid"},
        {57, "Swiss", "Swiss Oblique Cylindrical"},
        {58, "Krovak", "Krovak Oblique Conformal Conic (S-JTSK)"},
        {59, "EOV", "Hungarian National Grid (EOV)"},
        {61, "Lambert 1SP", "Lambert Conformal Conic, one standard parallel"},
        {100, "Local Grid", "Local Grid"},
        {kProjTypeGeographic, "Geographic", "Geographic (latitude, longitude)"},
    };
    return rows;
}

// One offered template per projection type, stored under the id of its
// type: the Add command builds a new definition from the template whose id
// is the type chosen.
const std::vector<DefinitionRow>& templateDefinitions() {
    // Each params list fills its array from the left and C++ zeroes the rest: {0, 0, 0, 0, 0, 0,
    // 0, 0.9996} sets the eighth of 14 values, and {} leaves all 14 at zero. Angles are in
    // radians, so 1.5707963267948966 in the Polar Stereographic row is 90° and 0.8194740686768975
    // in the Swiss row is about 46.9524°. As the type doubles as the id, no type may appear twice.
    // Types 52, 53 and 54 of projectionTypes have no row here.
    static const std::vector<DefinitionRow> rows = {
        {kProjTypeUtmAuto, "UTM", "Universal Transverse Mercator", 10008, {0, 0, 0, 0, 0, 0, 0, 0.9996},
         kProjDefTemplate, 1.0},
        {2, "State Plane", "State Plane Coordinate System", 10002, {}, kProjDefTemplate, 1.0},
        {4, "Lambert 2SP", "Lambert Conformal Conic, two standard parallels", 10008, {}, kProjDefTemplate, 1.0},
        {5, "Mercator", "Mercator", 10008, {}, kProjDefTemplate, 1.0},
        {6, "Polar Stereo", "Polar Stereographic", 10008, {0, 1.5707963267948966, 0, 0, 0, 0, 0, 0.994},
         kProjDefTemplate, 1.0},
        {7, "Polyconic", "Polyconic", 10008, {}, kProjDefTemplate, 1.0},
        {8, "Equid. Conic", "Equidistant Conic, one standard parallel", 10008, {}, kProjDefTemplate, 1.0},
        {9, "Trans. Merc.", "Transverse Mercator", 10008, {0, 0, 0, 0, 0, 0, 0, 1.0}, kProjDefTemplate, 1.0},
        {10, "Stereograph.", "Stereographic (sphere)", 10008, {}, kProjDefTemplate, 1.0},
        {11, "Lambert Azim", "Lambert Azimuthal Equal Area (sphere)", 10008, {}, kProjDefTemplate, 1.0},
        {12, "Azim. Equid.", "Azimuthal Equidistant (sphere)", 10008, {}, kProjDefTemplate, 1.0},
        {20, "Hotine A", "Hotine Oblique Mercator, central line through two points", 10008,
         {0, 0, 0, 0, 0, 0, 0, 1.0}, kProjDefTemplate, 1.0},
        {23, "Alaska Conf.", "Modified Stereographic Conformal (Alaska)", 10001, {}, kProjDefTemplate, 1.0},
        {51, "Hotine B", "Hotine Oblique Mercator, central line by azimuth", 10008, {0, 0, 0, 0, 0, 0, 0, 1.0},
         kProjDefTemplate, 1.0},
        {55, "Double Ster.", "Double (Oblique) Stereographic", 10008, {0, 0, 0, 0, 0, 0, 0, 1.0},
         kProjDefTemplate, 1.0},
        {56, "NZMG", "New Zealand Map Grid", 10003, {-0.7155849933176751, 3.01941960595019, 2510000, 6023150},
         kProjDefTemplate, 1.0},
        {57, "Swiss", "Swiss Grid", 10006, {0.1298452241431033, 0.8194740686768975, 600000, 200000, 0, 0, 0, 1.0},
         kProjDefTemplate, 1.0},
        {58, "Krovak", "Krovak (S-JTSK)", 10005,
         // Cone axis at 30°17'17.30311" (EPSG:5514); the rounded 17.303" is 3.4 mm off.
         {0.43342343091186697, 0.8639379797371931, 0, 0, 1.3700834628155487, 0, 0, 0.9999, 0, 0, 0, 0,
          0.5286277629901536},
         kProjDefTemplate, 1.0},
        {59, "EOV", "Hungarian National Grid (EOV)", 10004,
         {0.3324602953250797, 0.8228248943089349, 650000, 200000, 0, 0, 0, 0.99993}, kProjDefTemplate, 1.0},
        {61, "Lambert 1SP", "Lambert Conformal Conic, one standard parallel", 10008, {0, 0, 0, 0, 0, 0, 0, 1.0},
         kProjDefTemplate, 1.0},
        {kProjTypeLocalGrid, "Local Grid", "Local Grid", 10008, {}, kProjDefTemplate, 1.0},
        {kProjTypeGeographic, "Geographic", "Geographic (latitude, longitude)", 10008, {}, kProjDefTemplate, 1.0},
    };
    return rows;
}

// These rows get ids 1 and 2 from their order, unlike the templates, so swapping them would swap
// the ids. Their flags are 0, without the template mark that the rows of templateDefinitions
// carry. The UTM row sets just the scale factor 0.9996, because its zone comes from the position.
const std::vector<DefinitionRow>& initialUserDefinitions() {
    static const std::vector<DefinitionRow> rows = {
        {kProjTypeGeographic, "WGS84 Geo", "Geographic, WGS84", 10008, {}, 0, 1.0},
        {kProjTypeUtmAuto, "UTM WGS84", "UTM, zone from the position, WGS84", 10008,
         {0, 0, 0, 0, 0, 0, 0, 0.9996}, 0, 1.0},
    };
    return rows;
}

// The included file must expand to ZoneRow initialisers. Both families share this vector and
// mkprjdata picks rows by family, 27 for STATN27.DAT and 83 for STATN83.DAT, so a row with another
// value would reach neither file. Inserting a row raises the ids of later rows of the same family
// and leaves the other family alone.
const std::vector<ZoneRow>& statePlaneZones() {
    static const std::vector<ZoneRow> rows = {
#include "indep/project/sysdata/stateplane_zones.inc"
    };
    return rows;
}

}  // namespace systables
