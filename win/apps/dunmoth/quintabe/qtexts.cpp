/*
 * Holds the description texts for the logs and looks them up by number. The table can be handed
 * out whole for the program's string table, and sQuintabeText asks that table first and falls back
 * on the one here.
 */
#include "win/apps/dunmoth/quintabe/qtexts.h"

namespace {

// Each number is a dialect's base plus the index in its log-name table: plain index 2 is 1903 and
// IS index 4 is 1924. Inserting or reordering rows must therefore follow the name tables. Texts
// shared by both dialects appear twice because each range is indexed on its own.
constexpr os::StringEntry kEntries[] = {
    {1901, "RTK computed position"},
    {1902, "Raw ephemeris"},
    {1903, "Compressed channel range measurements, revised"},
    {1904, "Raw almanac set"},
    {1905, "Trimble Format Reference Station Satellite Observations"},
    {1906, "Trimble Format Reference Station Position Information"},
    {1907, "RTCA Reference Station Satellite Observations"},
    {1908, "RTCA Reference Station Position Information"},
    {1909, "RTCM differential corrections"},
    {1910, "RTCM type 3 differential corrections"},
    {1911, "RTCM type 22 differential corrections"},
    {1912, "RTCM type 18 19 differential corrections"},
    {1920, "RTK computed position"},
    {1921, "Raw ephemeris"},
    {1922, "Compressed channel range measurements, revised"},
    {1923, "Current almanac"},
    {1924, "Ionospheric and UTC clock parameters"},
    {1925, "Trimble Format Reference Station Satellite Observations"},
    {1926, "Trimble Format Reference Station Position Information"},
    {1927, "Trimble Format Reference Station Information"},
    {1928, "RTCA Reference Station Satellite Observations"},
    {1929, "RTCA Reference Station Position Information"},
    {1930, "RTCM differential corrections"},
    {1931, "RTCM type 18 19 differential corrections"},
    {1932, "RTCM type 3 differential corrections"},
    {1933, "RTCM type 22 differential corrections"},
    {1934, "RTCM v3.0 type 1004 differential corrections"},
    {1935, "RTCM v3.0 type 1006 differential corrections"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

}  // namespace

std::span<const os::StringEntry> QuintabeStringEntries() { return kEntries; }

// A number found in neither table gives an empty string, not an error.
std::string sQuintabeText(uint32_t id) {
    if (const os::ResourceModule* program = os::ProgramModule())
        if (const char* text = program->FindString(id)) return text;
    // Built once, on the first lookup that the program's table cannot answer; it refers to
    // kEntries, which has static storage.
    static const os::ResourceModule own{"quintabe", kEntries};
    const char* text = own.FindString(id);
    return text ? text : "";
}
