/*
 * Decodes one almanac log, text or binary, into a table of satellite entries and hands out the
 * ones that pass a range check, one at a time. The constructor checks the CRC, decodes the whole
 * record and then takes the first passing entry, so an object that was built holds a usable
 * Entry(). Next() goes on from the same cursor. The decoders copy values without judging them; the
 * judgement lies in boEntryPasses, which runs only when an entry is handed out.
 */
#include "indep/parser/corvaleq/datalogs/cqalm.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "classlib/base/crc32.h"
#include "indep/except/vxbase.h"
#include "indep/parser/corvaleq/parcq.h"
#include "indep/parser/parlogab/txtscan.h"
#include "classlib/base/bytefield.h"

using bytefield::GetLE;

namespace {

// A GPS entry is two 4-byte words, eleven doubles and four more words: 8 + 88 + 16 = 112 bytes. A
// GLONASS entry is 12 bytes of small fields and eight doubles: 12 + 64 = 76. The offsets in
// DecodeBinary must add up to these sizes.
constexpr int kGpsEntrySize = 112;
constexpr int kGlonassEntrySize = 76;
constexpr uint32_t kMsPerWeek = 604800000;

// Reads the comma-separated fields in their fixed order. The doubles go straight into the entry
// while it is being read, so after a false return the entry is half filled and has to be dropped.
bool boReadEntry(VTextScanner& s, VCorvaleQEntry& entry) {
    VGpsAlmanacFields& f = entry.gps;
    long prn, week, config, prnHealth, health;
    double deltaI = 0;
    const bool ok = s.Long(prn) && s.Literal(",") && s.Long(week) && s.Literal(",") && s.Double(f.toa) &&
                    s.Literal(",") && s.Double(f.e) && s.Literal(",") && s.Double(f.OmegaDot) && s.Literal(",") &&
                    s.Double(f.Omega0) && s.Literal(",") && s.Double(f.omega) && s.Literal(",") &&
                    s.Double(f.M0) && s.Literal(",") && s.Double(f.af0) && s.Literal(",") && s.Double(f.af1) &&
                    s.Literal(",") && s.Double(f.N) && s.Literal(",") && s.Double(f.A) && s.Literal(",") &&
                    s.Double(deltaI) && s.Literal(",") && s.Long(config) && s.Literal(",") &&
                    s.Long(prnHealth) && s.Literal(",") && s.Long(health) && s.Literal(",");
    if (!ok)
        return false;
    // A long has 64 bits on some platforms, so the values are bounded before the casts below
    // narrow them to 32.
    for (long v : {prn, week, config, prnHealth, health})
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
    // The anti-spoofing flag is a word such as TRUE or FALSE.
    const std::string_view rest = s.Rest();
    // A flag of no characters, or one with neither a comma nor an asterisk behind it, makes the
    // entry unreadable.
    const size_t end = rest.find_first_of(",*");
    if (end == 0 || end == std::string_view::npos)
        return false;
    entry.antiSpoofing = rest[0] == 'T' || rest[0] == 't' || rest[0] == '1';
    std::string_view skipped;
    s.Chars(skipped, end);
    // The result is ignored because the last entry is followed by the asterisk, not by a comma.
    s.Literal(",");
    f.PRN = static_cast<int32_t>(prn);
    f.week = static_cast<int32_t>(week);
    f.svConfiguration = static_cast<int32_t>(config);
    f.prnHealth = static_cast<int32_t>(prnHealth);
    f.health = static_cast<int32_t>(health);
    // The log gives the inclination as a difference from 0.3 pi: a deltaI of 0.02 becomes about
    // 0.9625 rad.
    f.inclination = deltaI + kInclinationOffset;
    return true;
}

// A nonzero referenceWeek marks a GLONASS entry. One whose week is 0 falls through to the GPS
// check and fails there: slots from 1 up give a PRN of 38 or more, and slot 0 gives 37 but leaves
// A at 0, below the smallest axis allowed.
bool boEntryPasses(const VCorvaleQEntry& entry) {
    if (entry.gps.PRN < 1)
        return false;
    const VGlonassAlmanacFields& g = entry.glonass;
    if (g.referenceWeek != 0)
        return g.slot >= 1 && g.slot <= 24 && g.referenceTimeMs <= kMsPerWeek && g.frequencyChannel >= -7 &&
               g.frequencyChannel <= 13 && g.satelliteType >= 0 && g.satelliteType <= 1 && g.health >= 0 &&
               g.health <= 1;
    return boAlmanacInRange(entry.gps, VAlmanacBounds{});
}

}  // namespace

bool vCorvaleQTextCrcOk(const char* record) {
    if (record == nullptr)
        vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    return nTestCrc32::TestAscii(record) == nTestCrc32::kValid;
}

VLogDataCorvaleQ::VLogDataCorvaleQ(int kind, int logType) : VLogData(kCorvaleQFamily, kind, logType) {}

VLogDataCorvaleQAlm::VLogDataCorvaleQAlm(int kind, const char* record, int length)
    : VLogDataCorvaleQAlmAbs(kind, kCorvaleQLogAlmanac) {
    if (kind == kCorvaleQKindText) {
        if (!vCorvaleQTextCrcOk(record))
            throw VXLogDataCorvaleQ(kCorvaleQLogAlmanac, kind, 1);
        DecodeText(record);
    } else if (kind == kCorvaleQKindBinary) {
        // The length comes first, since the CRC and the decoder read header bytes. The CRC is run
        // over the stored CRC as well, which leaves 0 for an intact record.
        if (length < kCorvaleQMinHeader + kCorvaleQCrcSize ||
            nTestCrc32::TestBinary(reinterpret_cast<const unsigned char*>(record), length) != 0)
            throw VXLogDataCorvaleQ(kCorvaleQLogAlmanac, kind, 1);
        DecodeBinary(record, length);
    } else {
        vThrowAssert(__FILE__, __LINE__);
    }
    // An empty table and one in which no entry passes end alike, in an exception.
    if (!HandOut())
        throw VXLogData(kCorvaleQLogAlmanac, kind, kCorvaleQFamily);
}

// Needs a zero-terminated record. Everything up to the semicolon is header; in "...;29,1,..." the
// count 29 is skipped and reading starts at PRN 1.
void VLogDataCorvaleQAlm::DecodeText(const char* record) {
    const std::string_view text(record);
    const size_t header = text.find(';');
    if (header == std::string_view::npos)
        throw VXLogData(kCorvaleQLogAlmanac, kCorvaleQKindText, kCorvaleQFamily);
    VTextScanner s(text.substr(header + 1));
    // The entry count comes first; the entries themselves run to the "*".
    if (!s.SkipPast(','))
        throw VXLogData(kCorvaleQLogAlmanac, kCorvaleQKindText, kCorvaleQFamily);
    while (table_.size() < kMaxEntries && !s.Rest().empty() && s.Rest().front() != '*') {
        // A fresh entry for each turn keeps a half-read one out of the table; the entries before
        // it stay.
        VCorvaleQEntry entry;
        if (!boReadEntry(s, entry))
            break;  // what follows cannot be told apart into entries
        table_.push_back(entry);
    }
}

void VLogDataCorvaleQAlm::DecodeBinary(const char* record, int length) {
    // Read as unsigned, since a length above 127 would turn negative where char is signed.
    const int header = static_cast<unsigned char>(record[3]);
    const uint16_t id = GetLE<uint16_t>(record + 4);
    const int end = length - kCorvaleQCrcSize;  // the body ends where the CRC starts
    if (end - header < 4)
        throw VXLogData(kCorvaleQLogAlmanac, kCorvaleQKindBinary, kCorvaleQFamily);
    const uint32_t count = GetLE<uint32_t>(record + header);
    const int entrySize = id == kCorvaleQGpsAlmanacId ? kGpsEntrySize : kGlonassEntrySize;
    // The count comes from the record and may be far too large. The table limit ends the loop by k
    // = 61, which also keeps the offset arithmetic below from overflowing.
    for (uint32_t k = 0; k < count && table_.size() < kMaxEntries; ++k) {
        // With a header of 28 bytes, the second GPS entry starts at 28 + 4 + 112 = 144 and needs
        // the body to reach 256. An entry that is cut off ends the loop, and the whole ones before
        // it are kept.
        const int at = header + 4 + static_cast<int>(k) * entrySize;
        if (at + entrySize > end)
            break;
        const char* e = record + at;
        VCorvaleQEntry entry;
        if (id == kCorvaleQGpsAlmanacId) {
            VGpsAlmanacFields& f = entry.gps;
            // Clamping keeps a value above INT32_MAX from wrapping to a negative number; it stays
            // huge and fails the range check.
            f.PRN = static_cast<int32_t>(std::min<uint32_t>(GetLE<uint32_t>(e), INT32_MAX));
            f.week = static_cast<int32_t>(std::min<uint32_t>(GetLE<uint32_t>(e + 4), INT32_MAX));
            // The order of the pointers is the order of the doubles in the record, from offset 8
            // to 87.
            double* values[] = {&f.toa, &f.e, &f.OmegaDot, &f.Omega0, &f.omega, &f.M0, &f.af0, &f.af1, &f.N, &f.A};
            for (int v = 0; v < 10; ++v)
                *values[v] = GetLE<double>(e + 8 + 8 * v);
            f.inclination = GetLE<double>(e + 88) + kInclinationOffset;
            f.svConfiguration = static_cast<int32_t>(GetLE<uint32_t>(e + 96));
            f.prnHealth = static_cast<int32_t>(GetLE<uint32_t>(e + 100));
            f.health = static_cast<int32_t>(std::min<uint32_t>(GetLE<uint32_t>(e + 104), INT32_MAX));
            entry.antiSpoofing = GetLE<uint32_t>(e + 108) != 0;
        } else {
            VGlonassAlmanacFields& g = entry.glonass;
            g.referenceWeek = static_cast<int32_t>(std::min<uint32_t>(GetLE<uint32_t>(e), INT32_MAX));
            g.referenceTimeMs = GetLE<uint32_t>(e + 4);
            g.slot = static_cast<unsigned char>(e[8]);
            // Slot 5 becomes number 42. The number is also stored as gps.PRN below, without which
            // boEntryPasses would reject the entry at its first test.
            g.number = g.slot + 37;
            // Signed, because channels go below zero: the byte 0xF9 is channel -7.
            g.frequencyChannel = static_cast<signed char>(e[9]);
            g.satelliteType = static_cast<unsigned char>(e[10]);
            g.health = static_cast<unsigned char>(e[11]);
            double* values[] = {&g.tLambda, &g.lambda, &g.deltaI, &g.epsilon, &g.omega, &g.deltaT, &g.deltaTDot, &g.tau};
            for (int v = 0; v < 8; ++v)
                *values[v] = GetLE<double>(e + 12 + 8 * v);
            entry.gps.PRN = g.number;
        }
        table_.push_back(entry);
    }
}

// The cursor moves on before the test, so a rejected entry is not looked at again. At the end of
// the table entry_ keeps the last entry handed out.
bool VLogDataCorvaleQAlm::HandOut() {
    while (cursor_ < table_.size()) {
        const VCorvaleQEntry& entry = table_[cursor_++];
        if (boEntryPasses(entry)) {
            entry_ = entry;
            return true;
        }
    }
    return false;
}

bool VLogDataCorvaleQAlm::Next() {
    return HandOut();
}

std::unique_ptr<VLogData> vCreateCorvaleQAlm(int kind, const char* record, int length) {
    return std::make_unique<VLogDataCorvaleQAlm>(kind, record, length);
}
