#pragma once
// Ashtech E-files: 129-byte GPS and GLONASS ephemeris records back to back,
// recognised by their values; the orbit loader over them, the type test
// (code 3) and the factory.

#include <cstdint>
#include <string>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/nstring.h"
#include "classlib/io/ashtech/ashtrec.h"

namespace kestrova {

class NXAshtechEFile : public NCException {
public:
    enum : int { kCannotOpen = 4 };
    explicit NXAshtechEFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// A GLONASS record of an E-file.
struct AshtechEFileGlonassRecord {
    int slot = 0;  // 33-56 for slots 1-24
    int32_t week = 0;
    int32_t seconds = 0;
    int32_t day = 0;
    double referenceTime = 0;  // s of the GPS week
    float tau = 0;
    float gamma = 0;
    double timeScaleOffset = 0;  // s; 10800 minus it is the leap-second count
    double position[3] = {}, velocity[3] = {}, acceleration[3] = {};
    int channel = 0;
    int health = 0;
};

class NAshtechEFile {
public:
    static constexpr int kRecordSize = 129;
    enum Record : int { kNone = 0, kGps = 1, kGlonass = 2 };

    // NXAshtechEFile 4 when the file cannot be opened. Weeks are resolved
    // against the session date of the name.
    explicit NAshtechEFile(const NString& name);

    // Garbage before a file's first record that the type test accepts.
    static constexpr int64_t kFirstRecordWindow = 5000;

    // Mode 1 from the start, else on from the current record; the file
    // stands at the record found. Garbage is stepped over to the end of the
    // file (SkippedBytes counts it since the
    // last rewind), or for at most `window` bytes.
    Record FindRecord(int mode, int64_t window = -1);
    void Rewind();
    // The record found; false when it is not of that system.
    bool ReadGPSRecord(int& prn, AshtechEphemerisRecord& record);
    bool ReadGlonassRecord(AshtechEFileGlonassRecord& record);

    bool Found() const { return found_ != kNone; }
    int64_t SkippedBytes() const { return skipped_; }
    const NGPSTime& SessionDate() const { return session_; }

    static bool IsGPSRecord(const unsigned char* bytes);
    static bool IsGlonassRecord(const unsigned char* bytes);

private:
    NAshtechFileView view_;
    NGPSTime session_;
    int64_t position_ = 0;
    Record found_ = kNone;
    bool consumed_ = false;
    int64_t skipped_ = 0;
};

class NAshtechOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kTypeCode = 3;

    // NXOrbitLoader 4 when the file cannot be opened or holds no record.
    explicit NAshtechOrbitLoader(const NString& name);

    NOrbit* GetOrbit(int mode) override;
    NGPSOrbit* GetGPSOrbit(int mode) override;
    NGLOOrbit* GetGLOOrbit(int mode) override;

    // The full GPS week of the file's first record.
    int FirstWeek() const { return firstWeek_; }

private:
    enum System { kGpsOnly, kGlonassOnly, kBoth };
    NOrbit* NextOrbit(int mode, System system);
    bool SetGlonassOrbit(const AshtechEFileGlonassRecord& record, NGLOOrbit& orbit);

    NAshtechEFile file_;
    int firstWeek_ = 0;
};

bool IsAshtechEFile(const NString& name);
// 3 or 0.
int GetAshtechOrbitType(const NString& name);
// Null when the file is not an E-file.
NAshtechOrbitLoader* GetAshtechOrbitLoader(const NString& name);

}  // namespace kestrova
