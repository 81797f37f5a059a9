#pragma once
// Binary records that several Ashtech-style session files share: the
// ephemeris body (little-endian long form, big-endian short form) and its
// orbit, the "Version:" observation header, the session date that the file
// names carry, and a cached read-only view of a session file.

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "classlib/bufstr/ncstring.h"
#include "classlib/gnss/nmodel.h"

namespace kestrova {

// The 128-byte ephemeris body; angles in semicircles as stored.
struct AshtechEphemerisRecord {
    int32_t week = 0;  // full week once read (10-bit weeks resolved)
    int32_t timeOfWeek = 0;
    float tgd = 0;
    int32_t iodc = 0;
    int32_t clockTime = 0;  // not used: the clock refers to toe
    float af2 = 0, af1 = 0, af0 = 0;
    int32_t iode = 0;
    float deltaN = 0;
    double m0 = 0, e = 0, sqrtA = 0;
    int32_t toe = 0;
    float cic = 0, crc = 0, cis = 0, crs = 0, cuc = 0, cus = 0;
    double omega0 = 0, omega = 0, i0 = 0;
    float omegaDot = 0, idot = 0;
    int16_t uraIndex = 0;  // user range accuracy index
    int16_t health = 0;
};

constexpr int kAshtechEphemerisBody = 128;
enum AshtechEphemerisForm : int { kAshtechShortForm = 0, kAshtechLongForm = 1 };
constexpr int kAshtechLongFormSize = 1 + kAshtechEphemerisBody;
constexpr int kAshtechShortFormSize = kAshtechEphemerisBody + 4;

// A 10-bit week (below 1024) taken in the period of the reference (zero
// time: no reference, the standing rule's today).
int ResolveAshtechWeek(int week, const NGPSTime& reference);

// The body from its 128 bytes; the week is resolved against the reference.
AshtechEphemerisRecord DecodeAshtechEphemeris(const unsigned char* body, bool bigEndian,
                                              const NGPSTime& reference = NGPSTime());
// One record of the given form from the stream; false (record untouched) when
// the stream ends first.
bool ReadAshtechEphemeris(AshtechEphemerisRecord& record, std::istream& in, int form,
                          const NGPSTime& reference = NGPSTime());

// False (orbit untouched up to the first failing check) for a record the
// conversion must not use. `pi` is the value the angles are scaled with: the
// interface value 3.1415926535898 for the shared records, the double value
// for E-files. An unhealthy record gives an orbit too: the orbit keeps the
// record's health, accuracy and transmission time.
constexpr double kAshtechInterfacePi = 3.1415926535898;
bool AshtechEphemerisToOrbit(const AshtechEphemerisRecord& record, NGPSOrbit& orbit, int satellite,
                             double pi = kAshtechInterfacePi);

// The session header's fields the readers use, from its long form (102
// bytes, HLQ files) or short form (80 bytes, HalvorD files; the antenna
// height an unsigned 16-bit value, no receiver model).
struct AshtechSessionHeader {
    static constexpr int kLongSize = 102;
    static constexpr int kShortSize = 80;
    int week = 0;
    NCString receiverNumber;
    NCString antennaNumber;
    NCString textB;
    NCString receiverModel;
    float antennaHeight = 0;
};
AshtechSessionHeader DecodeAshtechSessionHeader(const unsigned char* bytes, int form);

// The 90-byte observation header that begins with "Version:".
struct NAshtechRawHeader {
    static constexpr int kSize = 90;
    int version = 0;
    NCString firmware;
    NCString text2;
    NCString text3;
    int observationsPerSatellite = 0;  // 1 C/A, 2 C/A and P2, 3 C/A, P1 and P2
    // From the companion site file.
    NCString receiverNumber;
    NCString antennaNumber;
    NCString textB;
    float antennaHeight = 0;
};
// False when the label is not "Version:" or the bytes are fewer than 90.
bool DecodeAshtechRawHeader(const unsigned char* bytes, int length, NAshtechRawHeader& header);

// The session date of a name made of letter, four site characters, session
// letter, two-digit year, '.', three-digit day of year (blt03a97.149); zero
// time for any other name.
NGPSTime AshtechSessionDate(const std::string& path);

// Site occupations from epochs that carry a 4-character site name: a run of
// epochs not named "????" is one occupation, named after its last epoch
// (a new name without a "????" epoch between renames it), spanning its
// first to last epoch, at the first epoch's coordinates (m).
class AshtechSiteRuns {
public:
    AshtechSiteRuns(NCPTList<NSiteObs>& list, float antennaHeight) : list_(list), height_(antennaHeight) {}
    void Add(const char* site, const NGPSTime& time, double x, double y, double z);
    // Appends the occupation still open.
    void Finish();

private:
    NCPTList<NSiteObs>& list_;
    float height_;
    std::unique_ptr<NSiteObs> open_;
};

// A session file read through a cached block, so that searches that test
// neighbouring offsets in either direction do not seek for each; a file held
// in memory (NCFileHold) is read in place.
class NAshtechFileView {
public:
    static constexpr int kBlock = 1 << 16;
    // False when the file cannot be opened.
    bool Open(const std::string& path);
    bool IsOpen() const { return held_ || in_.is_open(); }
    int64_t Size() const { return size_; }
    // n bytes (n <= kBlock / 2) at offset, or null when they pass the end.
    const unsigned char* At(int64_t offset, int n);

private:
    std::shared_ptr<const std::vector<unsigned char>> held_;
    std::ifstream in_;
    int64_t size_ = 0;
    std::vector<unsigned char> block_;
    int64_t blockStart_ = 0;
    int64_t blockLength_ = 0;
};

}  // namespace kestrova
