#pragma once
// RINEX version 2 navigation files, GPS ('N') and GLONASS ('G'): their
// headers, records and the orbit sources over them.

#include <cstdint>

#include "classlib/gnss/nmodel.h"
#include "classlib/io/rinex/nrinexfile.h"

namespace kestrova {

class NXRinexOrbHeader : public NCException {
public:
    explicit NXRinexOrbHeader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};
class NXRinexOrbFile : public NCException {
public:
    enum : int { kRecordCut = 1, kBadHeader = 4 };
    explicit NXRinexOrbFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};
class NXRinexOrbit : public NCException {
public:
    enum : int { kNoMemory = 1, kCannotLoad = 3, kBadMode = 5 };
    explicit NXRinexOrbit(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};
class NXRinexGlonassOrbHeader : public NCException {
public:
    explicit NXRinexGlonassOrbHeader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};
class NXRinexGlonassOrbFile : public NCException {
public:
    enum : int { kRecordCut = 1, kBadHeader = 4 };
    explicit NXRinexGlonassOrbFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};
class NXRinexGlonassOrbit : public NCException {
public:
    enum : int { kNoMemory = 1, kCannotLoad = 3, kBadMode = 5 };
    explicit NXRinexGlonassOrbit(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

struct NRinexOrbHeader {
    void Read(NRinexDataFile& file);

    bool hasAlpha = false, hasBeta = false, hasDeltaUtc = false, hasLeapSeconds = false;
    double alpha[4] = {}, beta[4] = {};
    double A0 = 0, A1 = 0;
    int32_t T = 0, W = 0;
    int32_t leapSeconds = 0;
};

// One GPS broadcast record, values as the file writes them.
struct NRinexOrbRecord {
    // The next record; false at the end (or at a first line too short).
    bool Read(NRinexDataFile& file);

    int32_t prn = 0;
    NGPSTime toc;
    double af0 = 0, af1 = 0, af2 = 0;
    double IODE = 0, Crs = 0, deltaN = 0, M0 = 0;
    double Cuc = 0, e = 0, Cus = 0, sqrtA = 0;
    double toe = 0, Cic = 0, Omega0 = 0, Cis = 0;
    double i0 = 0, Crc = 0, omega = 0, OmegaDot = 0;
    double IDOT = 0, codesL2 = 0, week = 0, L2PFlag = 0;
    double accuracy = 0, health = 0, TGD = 0, IODC = 0;
    double transmissionTime = -1;  // below 0 when the record has no line 8
    double fitHours = 0;           // 0 when not given
};

struct NRinexGlonassOrbHeader {
    void Read(NRinexDataFile& file);

    bool hasLeapSeconds = false, hasCorrection = false;
    int32_t leapSeconds = 0;
    NGPSTime correctionTime;
    double correction = 0;  // s, the file's -tau_c
};

struct NRinexGlonassOrbRecord {
    bool Read(NRinexDataFile& file);

    int32_t slot = 0;
    NGPSTime epoch;
    int8_t frequency = 0;
    uint8_t health = 0;
    bool bytesInRange = true;  // health and channel each fit in a byte
    double clockBias = 0;      // -tau_n, s
    double frequencyBias = 0;  // +gamma_n
    double frameTime = 0;      // tk, s of the UTC day (2.01) or week (2.10 on)
    double age = 0;            // E, days
    double x = 0, y = 0, z = 0;     // km
    double vx = 0, vy = 0, vz = 0;  // km/s
    double ax = 0, ay = 0, az = 0;  // km/s2
};

class NRinexOrbFile : public NRinexDataFile {
public:
    void ReadHeader() override;
    NRinexOrbHeader orbHeader;
};

class NRinexGlonassOrbFile : public NRinexDataFile {
public:
    void ReadHeader() override;
    NRinexGlonassOrbHeader orbHeader;
};

class NRinexOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kTypeCode = 20;
    // NXRinexOrbit 3 when the file cannot be opened or read.
    explicit NRinexOrbitLoader(const NString& name) : NRinexOrbitLoader(NCFileSource(name)) {}
    explicit NRinexOrbitLoader(const NCFileSource& source);

    NOrbit* GetOrbit(int index) override { return GetGPSOrbit(index); }
    NGPSOrbit* GetGPSOrbit(int index) override;
    // False for a record the conversion must not use.
    static bool MakeOrbit(const NRinexOrbRecord& record, NGPSOrbit& orbit);

private:
    // The full week of the DELTA-UTC week (10-bit weeks resolved).
    int DeltaUtcWeek(int week);

    NRinexOrbFile file_;
    NRinexOrbRecord record_;
};

class NRinexGlonassOrbitLoader : public NOrbitLoader {
public:
    static constexpr int kTypeCode = 21;
    // NXRinexGlonassOrbit 3 when the file cannot be opened or read.
    explicit NRinexGlonassOrbitLoader(const NString& name) : NRinexGlonassOrbitLoader(NCFileSource(name)) {}
    explicit NRinexGlonassOrbitLoader(const NCFileSource& source);

    NOrbit* GetOrbit(int index) override { return GetGLOOrbit(index); }
    NGLOOrbit* GetGLOOrbit(int index) override;
    bool MakeOrbit(const NRinexGlonassOrbRecord& record, NGLOOrbit& orbit) const;

private:
    NRinexGlonassOrbFile file_;
    NRinexGlonassOrbRecord record_;
};

}  // namespace kestrova
