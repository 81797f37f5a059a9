/*
 * Converts the log, site and position records to and from fixed little-endian byte layouts. Fields
 * go to explicit offsets, so the layout does not depend on compiler padding, and each Pack and
 * Unpack pair must use the same offsets. The functions check no lengths: callers supply buffers
 * that cover the whole layout.
 */
#include "win/apps/dunmoth/quintabe/records.h"

#include "classlib/base/bytefield.h"

using bytefield::GetLE;
using bytefield::PutLE;

// Needs 142 bytes, as the last field starts at 138 and takes 4. The first four bytes are written
// as zero and skipped by UnpackLogInfo.
void PackLogInfo(const LogInfoStruct& log, unsigned char* out) {
    PutLE<uint32_t>(out, 0);
    PutLE(out + 4, log.trigger);
    PutLE(out + 8, log.period);
    PutLE(out + 16, log.offset);
    std::memcpy(out + 24, log.description, sizeof log.description);
    PutLE(out + 134, log.port);
    PutLE(out + 138, log.logIndex);
}

LogInfoStruct UnpackLogInfo(const unsigned char* in) {
    LogInfoStruct log;
    log.trigger = GetLE<int32_t>(in + 4);
    log.period = GetLE<double>(in + 8);
    log.offset = GetLE<double>(in + 16);
    std::memcpy(log.description, in + 24, sizeof log.description);
    log.port = GetLE<int32_t>(in + 134);
    log.logIndex = GetLE<int32_t>(in + 138);
    return log;
}

void PackSiteInfo(const StaticSiteInfoBlock& site, unsigned char* out) {
    out[0] = site.siteStatus;
    std::memcpy(out + 1, site.siteName, sizeof site.siteName);
    std::memcpy(out + 34, site.antennaModel, sizeof site.antennaModel);
    // This double starts at an odd offset, 51, so it is stored through PutLE rather than through a
    // pointer to double.
    PutLE(out + 51, site.antennaHeight);
    std::memcpy(out + 59, site.antennaNumber, sizeof site.antennaNumber);
    PutLE(out + 76, site.minSats);
    PutLE(out + 80, site.eCutoff);
    out[84] = site.autoLogSite;
    std::memcpy(out + 85, site.reserved, sizeof site.reserved);
}

StaticSiteInfoBlock UnpackSiteInfo(const unsigned char* in) {
    StaticSiteInfoBlock site;
    site.siteStatus = in[0];
    std::memcpy(site.siteName, in + 1, sizeof site.siteName);
    std::memcpy(site.antennaModel, in + 34, sizeof site.antennaModel);
    site.antennaHeight = GetLE<double>(in + 51);
    std::memcpy(site.antennaNumber, in + 59, sizeof site.antennaNumber);
    site.minSats = GetLE<int32_t>(in + 76);
    site.eCutoff = GetLE<int32_t>(in + 80);
    site.autoLogSite = in[84];
    std::memcpy(site.reserved, in + 85, sizeof site.reserved);
    return site;
}

// The array order fixes the layout: the six doubles start at 4, 12, 20, 28, 36 and 44, and the
// reserved bytes follow at 52. UnpackPositionInfo must list the fields in the same order.
void PackPositionInfo(const PositionInfoBlock& position, unsigned char* out) {
    PutLE(out, position.positionStatus);
    const double* values[] = {&position.latitude, &position.longitude, &position.height,
                              &position.time,     &position.horizontal, &position.vertical};
    for (int i = 0; i < 6; ++i) PutLE(out + 4 + 8 * i, *values[i]);
    std::memcpy(out + 52, position.reserved, sizeof position.reserved);
}

PositionInfoBlock UnpackPositionInfo(const unsigned char* in) {
    PositionInfoBlock position;
    position.positionStatus = GetLE<int32_t>(in);
    double* values[] = {&position.latitude, &position.longitude, &position.height,
                        &position.time,     &position.horizontal, &position.vertical};
    for (int i = 0; i < 6; ++i) *values[i] = GetLE<double>(in + 4 + 8 * i);
    // The reserved bytes are carried over unchanged, so unpacking and packing again preserves
    // them.
    std::memcpy(position.reserved, in + 52, sizeof position.reserved);
    return position;
}
