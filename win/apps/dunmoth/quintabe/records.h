#pragma once
// The fixed records of a log group: one log (142 bytes), the site information
// (93) and the position (64). Schedule files hold them byte for byte, packed
// and little-endian, so they are packed and unpacked field by field here and
// never copied from memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

struct LogInfoStruct {
    static constexpr std::size_t kSize = 142;
    int32_t trigger = 0;  // 0 on change, 1 on time
    double period = 0;    // seconds between outputs on time
    double offset = 0;    // seconds
    char description[110] = {};
    int32_t port = 0;      // 1 COM1, 2 COM2, 3 the receiver's data card
    int32_t logIndex = 0;  // into the log-name table of the group's dialect

    bool operator==(const LogInfoStruct&) const = default;
};

// A group's logs in the order of its entries.
using LogInfoList = std::vector<LogInfoStruct>;

struct StaticSiteInfoBlock {
    static constexpr std::size_t kSize = 93;
    uint8_t siteStatus = 0;  // 1 when the site information is included
    char siteName[33] = {};
    char antennaModel[17] = {};
    double antennaHeight = 0;  // metres
    char antennaNumber[17] = {};
    int32_t minSats = 0;
    int32_t eCutoff = 0;  // whole degrees
    uint8_t autoLogSite = 0;
    uint8_t reserved[8] = {};

    bool operator==(const StaticSiteInfoBlock&) const = default;
};

struct PositionInfoBlock {
    static constexpr std::size_t kSize = 64;
    int32_t positionStatus = 0;  // 0 none, 1 fixed known, 2 fixed averaged
    double latitude = 0;         // degrees, south negative
    double longitude = 0;        // degrees, west negative
    double height = 0;           // metres
    double time = 0;             // averaging time, hours
    double horizontal = 0;       // averaging limits, metres
    double vertical = 0;
    uint8_t reserved[12] = {};

    bool operator==(const PositionInfoBlock&) const = default;
};

// The record's bytes at `out` (kSize of them). A log's list link is written 0.
void PackLogInfo(const LogInfoStruct& log, unsigned char* out);
void PackSiteInfo(const StaticSiteInfoBlock& site, unsigned char* out);
void PackPositionInfo(const PositionInfoBlock& position, unsigned char* out);
// The record from kSize bytes at `in`; a log's list link is ignored.
LogInfoStruct UnpackLogInfo(const unsigned char* in);
StaticSiteInfoBlock UnpackSiteInfo(const unsigned char* in);
PositionInfoBlock UnpackPositionInfo(const unsigned char* in);

// A text field: up to its first NUL, or all of it when it has none.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, ::strnlen(field, N));
}

// Copies at most N - 1 characters of text and fills the rest with NULs.
template <std::size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}
