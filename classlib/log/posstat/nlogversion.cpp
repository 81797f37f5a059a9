/*
 * Decodes a version message into one record per hardware component. After the header, a binary or
 * a text routine reads the component count, then a type and seven texts for each component. Both
 * hand these to one shared step, which derives the model id, product, numeric version and
 * description, so the forms differ little in what they store. The count is limited to the fixed
 * size of the record arrays before it is used as an index bound. Decode returns the header's
 * sequence number whether or not the body could be read.
 */
#include "classlib/log/posstat/nlogversion.h"

#include <cmath>
#include <cstring>

#include "classlib/bufstr/nstring.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

struct ModelRow {
    int id;
    const char* name;
};

// The name RT20 stands at both 29 and 35. A lookup by name stops at the first match and gives 29,
// while both ids give the name back.
constexpr ModelRow kModels[nVerStr::kModelCount] = {
    {0, "Unknown"},     {1, "2011"},       {2, "2011R"},      {3, "2051"},       {4, "2051R"},
    {5, "2111"},        {6, "2111R"},      {7, "2151"},       {8, "2151R"},      {9, "3951R"},
    {10, "BEELINE"},    {11, "DEL1"},      {12, "DEL2"},      {13, "EGNOSL1L2"}, {14, "EGNOSMEDLL"},
    {15, "EGNOSSFD"},   {16, "FOILTEST"},  {17, "GLO-RTK"},   {18, "GLONASS"},   {19, "L1L2GEO"},
    {20, "L2-1HZ"},     {21, "MILL3151R"}, {22, "MILL3151W"}, {23, "MILLENRT2"}, {24, "MILLENSTD"},
    {25, "MILLRT20D"},  {26, "MILLRT20S"}, {27, "MILLENSTDW"}, {28, "RT2"},      {29, "RT20"},
    {30, "L1L2"},       {31, "3151R"},     {32, "3111R"},     {33, "3151W"},     {34, "PDCSTD"},
    {35, "RT20"},       {36, "WAASL2"},    {37, "WAASL2W"},   {38, "WAASMEDLL"},
};

// Lets ModelName index the table directly. A row left out at the end would be zero-filled, so its
// id of 0 would fail the check too.
constexpr bool rowsInOrder()
{
    for (int i = 0; i < nVerStr::kModelCount; ++i)
        if (kModels[i].id != i)
            return false;
    return true;
}
static_assert(rowsInOrder(), "model table rows must stand at their own ids");

// Component types as the ASCII form names them. The binary form stores any
// type it is sent; receivers also report cards and data blocks beyond the
// first four, so the text form takes those too and both forms agree.
struct ComponentTypeRow {
    const char* keyword;
    int type;
};
constexpr ComponentTypeRow kComponentTypes[] = {
    {"UNKNOWN", 0},  {"GPSCARD", 1},  {"CONTROLLER", 2}, {"ENCLOSURE", 3}, {"IMUCARD", 7},
    {"USERINFO", 8}, {"DB_HEIGHTMODEL", 981073920}, {"DB_USERAPP", 981073921},
    {"DB_USERAPPAUTO", 981073925},
};

// Changes only the letters a to z, so the result does not depend on the locale.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Product text and description prefix of a component.
void product(int type, const std::string& hardware, std::string& text, std::string& prefix)
{
    text = "UNKNOWN";
    prefix = "Unknown ";
    if (type == NLogVERSION::kGpsCard) {
        // Only the part before the first dash counts: "OEM4-3.02" gives OEM4. Without a dash, find
        // returns npos and substr takes the whole text.
        const std::string head = upper(hardware.substr(0, hardware.find('-')));
        if (head == "OEM4") {
            text = "OEM4";
            prefix = "OEM-4 ";
        } else if (head == "EURO4") {
            text = "EURO4";
            prefix = "EURO-4 ";
        }
    } else if (type == NLogVERSION::kController) {
        // The part before the first point must be exactly 1, so "1.05" matches and "10.2" does
        // not.
        if (hardware.substr(0, hardware.find('.')) == "1") {
            text = "PDC3";
            prefix = "PDC-3 ";
        }
    }
}

// The leading run of digits and points, quotes skipped, as a number.
double leadingVersion(const std::string& s)
{
    std::string digits;
    for (char c : s) {
        if (c == '"')
            continue;
        if ((c >= '0' && c <= '9') || c == '.')
            digits += c;
        else
            break;
    }
    return nLeadingDouble(digits.c_str());
}

}  // namespace

// An id outside the table gives the name of row 0 rather than reading past the end.
const char* nVerStr::ModelName(int id)
{
    return id >= 0 && id < kModelCount ? kModels[id].name : kModels[0].name;
}

// A null name is handled like one that is not found, and both give 0.
int nVerStr::ModelId(const char* name)
{
    const NString text(name ? name : "");
    for (const ModelRow& r : kModels)
        if (text == r.name)
            return r.id;
    return 0;
}

void nVerStr::SetComponent(int i, int type, const std::string t[7], bool withCompileStamp)
{
    VerData& d = components[i];
    d.model = t[0];
    d.modelId = ModelId(t[0].c_str());
    d.serialNumber = t[1];
    d.hardwareVersion = t[2];
    std::string text, prefix;
    product(type, d.hardwareVersion, text, prefix);
    // With a start position of 0, rfind compares only at the beginning, which makes this a
    // starts-with test.
    if (text.rfind("OEM4", 0) == 0) {
        d.cardType = 5;
        d.productCode = 1;
        d.productName = "OEM-4";
    } else if (text.rfind("EURO4", 0) == 0) {
        d.cardType = 5;
        d.productCode = 2;
        d.productName = "EURO-4";
    } else if (text.rfind("PDC3", 0) == 0) {
        d.cardType = 8;
        d.productCode = 3;
        d.productName = "PDC-3";
    } else {
        d.cardType = 0;
    }
    d.softwareVersion = t[3];
    d.version = leadingVersion(d.softwareVersion);
    // Splits the version by truncation: 1.2 is held as 1 and a fraction of about 0.2.
    d.versionWhole = static_cast<int>(std::trunc(d.version));
    d.versionFraction = d.version - d.versionWhole;
    d.bootVersion = t[4];
    d.compileDate = t[5];
    d.compileTime = t[6];
    d.description = prefix + d.model + " " + d.serialNumber + " HW " + d.hardwareVersion + " SW " +
                    d.softwareVersion + "/" + d.bootVersion + " ";
    // The binary decoder asks for the compile date and time in the description; the text decoder
    // does not.
    if (withCompileStamp)
        d.description += d.compileDate + d.compileTime;
}

int NLogVERSION::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return static_cast<int>(sequenceNumber);
    RunGuarded(msg, [&] {
        if (raw[0] == 0xAA)
            DecodeBinary(msg, raw);
        else
            DecodeAscii(msg, raw, body);
    });
    return static_cast<int>(sequenceNumber);
}

void NLogVERSION::DecodeBinary(nDataMsg& msg, const unsigned char* raw)
{
    const int end = nBinaryBodyEnd(raw);
    nBodyCursor c(raw, 28, end);
    const int announced = c.I32();
    // Passing this check means the 4-byte count was there, so the end is at least 32 and the
    // division below cannot start from a negative number.
    if (c.Short()) {
        NotEnoughFields(msg);
        return;
    }
    // The result bounds the indexes into components and componentType, which have kMaxComponents
    // elements each.
    int n = HeldCount(msg, announced, kMaxComponents, 2, "# components");
    // Records start at byte 32, after the 28-byte header and the count. With an end of 300, 268 /
    // 108 gives 2 whole records, so an announced 3 is cut to 2 and reported.
    const int present = (end - 32) / kRecordLength;
    if (n > present) {
        NotEnoughFields(msg);
        n = present;
    }
    componentCount = n;
    // Five texts of 16 and two of 12 bytes, with the 4-byte type, add up to the record length of
    // 108.
    static constexpr int kWidths[7] = {16, 16, 16, 16, 16, 12, 12};
    for (int i = 0; i < n; ++i) {
        const int type = c.I32();
        std::string texts[7];
        for (int k = 0; k < 7; ++k)
            texts[k] = c.Text(kWidths[k]);
        componentType[i] = type;
        SetComponent(i, type, texts, true);
    }
}

void NLogVERSION::DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body)
{
    NOem4Fields f(raw, body);
    try {
        const int n = HeldCount(msg, f.Long(), kMaxComponents, 2, "# components");
        componentCount = n;
        for (int i = 0; i < n; ++i) {
            // Upper-casing the keyword first lets a lower-case type match the table.
            const NString keyword(upper(f.Next()).c_str());
            // No type in the table is negative, so -1 can mark a keyword that was not found.
            int type = -1;
            for (const ComponentTypeRow& row : kComponentTypes)
                if (keyword == row.keyword)
                    type = row.type;
            if (type < 0) {
                InvalidField(msg, 9 * i + 5, "CompType", "Component Type");
                type = kUnknown;  // not the type of an earlier log's component
            }
            componentType[i] = type;
            std::string texts[7];
            for (std::string& t : texts)
                t = f.Quoted().Chars();
            SetComponent(i, componentType[i], texts, false);
        }
    } catch (const NXSearchString&) {
        NotEnoughFields(msg);
    }
}
