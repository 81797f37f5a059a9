/*
 * Builds, checks and converts the 128-byte header to and from its byte image. The constructor and
 * setters fill the fields, copyField keeps each text inside its array, and IsValid decides whether
 * the fields form an acceptable header. Reading fills the fields without judging them, so a caller
 * has to ask IsValid afterwards, while writing refuses an invalid header before a byte goes out.
 * Both operators record the stream's state for IsStreamGood.
 */
#include "indep/header/header.h"

#include <cstring>
#include <istream>
#include <ostream>

#include "indep/except/vxbase.h"

namespace {

const char* const kDefaultTitles[VFileHeader::kLastType] = {
    "GPS Data Files",
    "Definition des tuiles d'une carte vectorielle",
    "Raster Tiles",
    "Feature Catalog",
    "Feature Dictionary",
    "GPS Observations",
    "GPS Orbits",
    "Differential Corrections",
    "Residuals",
    "Positions",
    "Unused",
    "GPS Features",
    "Batch Post-Processing",
    "Navigation Data File",
    "Resources Compiler",
    "Time Zones",
    "Ellips Data File",
    "Datums Data File",
    "Projection Types Data File",
    "Projections Data File",
    "Auxiliary Data File",
    "Kelvane Skyvane Project File",
    "Kelvane Baseline Processor Project File",
    "Kelvane Baseline Precise Clock",
    "Kelvane Baseline Precise Orbit",
    "Kelvane Baseline Ephemeris Index",
    "Kelvane Baseline Precise Clock Index",
    "Kelvane Baseline Precise Orbit Index",
    "Kelvane Trajectory",
    "Local Grid Coordinate List",
    "Quintabe Data File",
    "Kelvane Antenna NGS ID File",
    "Kelvane Glonass Orbit Data",
    "L1 GPS Raw Data File",
    "QUARR Inc. Raw GPS Data File",
    "Corvale-Q L1/L2 GPS Raw Data File",
};

// Copies at most limit characters up to text's NUL and terminates.
void copyField(char* out, const char* text, std::size_t limit) {
    // Needs limit + 1 bytes in out. The limit also bounds the reading, because a title filling all
    // 60 bytes of the image has no NUL of its own.
    std::size_t n = 0;
    while (n < limit && text[n] != '\0')
        ++n;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace

const char* lpszDefaultHeaderTitle(unsigned char type) {
    return type >= 1 && type <= VFileHeader::kLastType ? kDefaultTitles[type - 1] : "";
}

// Only a null title takes the default; an empty string is kept as an empty title.
VFileHeader::VFileHeader(unsigned char type, const char* title) : type_(type) {
    SetTitle(title ? title : lpszDefaultHeaderTitle(type));
    copyField(makerTag_, kMakerTag, 7);
}

void VFileHeader::SetTitle(const char* title) { copyField(title_, title ? title : "", kTitleSize); }

void VFileHeader::SetType(unsigned char type) {
    type_ = type;
    SetTitle(lpszDefaultHeaderTitle(type));
}

void VFileHeader::SetRevision(unsigned char major, unsigned char minor) {
    major_ = major;
    minor_ = minor;
}

void VFileHeader::GetRevision(unsigned char& major, unsigned char& minor) const {
    major = major_;
    minor = minor_;
}

// An expected type of 0 accepts types 0 to 36, so even a header of type 0 passes. The short-file
// mark 255 lies above kLastType and fails for every expected type.
bool VFileHeader::IsValid(unsigned char expectedType) const {
    return (expectedType == 0 || expectedType == type_) && type_ <= kLastType && endOfFile_ == kEndOfFile &&
           std::strcmp(makerTag_, kMakerTag) == 0;
}

// XORs the single bytes, so their order does not matter. For type 1, title "A" and revision 2.1,
// the numbers and the title give 0x59, the tag's letters 0x4E, and the result is 0x17.
int VFileHeader::GetChecksum() const {
    if (type_ == 0)
        vThrowAssert(__FILE__, __LINE__);
    uint8_t check = type_ ^ endOfFile_ ^ major_ ^ minor_;
    for (const char* p = title_; *p; ++p)
        check ^= static_cast<uint8_t>(*p);
    for (const char* p = makerTag_; *p; ++p)
        check ^= static_cast<uint8_t>(*p);
    return check;
}

std::istream& operator>>(std::istream& in, VFileHeader& header) {
    in.seekg(0);
    char image[VFileHeader::kSize];
    in.read(image, sizeof image);
    header.streamGood_ = in.good();
    // A short read sets only the type, and the other fields keep what they held before.
    if (in.gcount() < VFileHeader::kSize) {
        header.type_ = VFileHeader::kShortFileType;
        return in;
    }
    copyField(header.title_, image, VFileHeader::kTitleSize);
    header.endOfFile_ = static_cast<uint8_t>(image[60]);
    copyField(header.makerTag_, image + 61, 7);
    header.type_ = static_cast<uint8_t>(image[68]);
    header.major_ = static_cast<uint8_t>(image[69]);
    header.minor_ = static_cast<uint8_t>(image[70]);
    return in;
}

std::ostream& operator<<(std::ostream& out, const VFileHeader& header) {
    if (!header.IsValid(0))
        vThrowAssert(__FILE__, __LINE__);
    // Zero filling supplies the title's padding and bytes 71 to 127. Unlike reading, which seeks
    // to 0 first, writing starts at the stream's current position.
    char image[VFileHeader::kSize] = {};
    std::memcpy(image, header.title_, std::strlen(header.title_));
    image[60] = static_cast<char>(header.endOfFile_);
    std::memcpy(image + 61, VFileHeader::kMakerTag, 7);
    image[68] = static_cast<char>(header.type_);
    image[69] = static_cast<char>(header.major_);
    image[70] = static_cast<char>(header.minor_);
    out.write(image, sizeof image);
    header.streamGood_ = out.good();
    return out;
}
