#pragma once
// The GNSS model bases of the conversion library: measurement and epoch
// records, the file header, site occupations with their antennas, and the
// abstract sources of observations, positions, orbits and clocks that every
// reader family implements.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>

#include "classlib/base/ncexception.h"
#include "classlib/bufstr/ncstring.h"
#include "classlib/bufstr/nnote.h"
#include "classlib/gnss/ngpstime.h"
#include "classlib/gnss/norbit.h"
#include "classlib/list/nclist.h"
#include "classlib/position/nccoords.h"
#include "classlib/units/ncunits.h"

namespace kestrova {

// Read modes of every source; orbit, clock and position sources use 1 and 2.
enum NReadMode : int { kReadFirst = 1, kReadNext = 2, kReadLast = 3, kReadPrevious = 4 };

// Exceptions of the readers: the code alone (line -1, no source, no text).
class NXReceiver : public NCException {
public:
    enum : int { kNoMemory = 1, kCannotOpen = 3, kCannotRead = 4 };
    explicit NXReceiver(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXOrbitLoader : public NCException {
public:
    explicit NXOrbitLoader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXClockLoader : public NCException {
public:
    explicit NXClockLoader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// One satellite's measurements at one epoch; a plain record copied whole.
struct NSatMeas {
    enum Flags : int32_t {
        kC1 = 0x001,
        kL2Code = 0x002,
        kL1 = 0x004,
        kL2 = 0x008,
        kD1 = 0x010,
        kD2 = 0x020,
        kL1Continuous = 0x040,
        kL2Continuous = 0x080,
        kL2CivilCode = 0x200,  // clear: the L2 code is a P-code measurement
    };

    int32_t satellite = 0;  // GPS PRN 1-32, GLONASS slot + 37 (38-61)
    double C1 = 0;
    float C1Sigma = 0;
    double L2Code = 0;
    float L2CodeSigma = 0;
    double L1 = 0;
    float L1Sigma = 0;
    double L2 = 0;
    float L2Sigma = 0;
    float D1 = 0;
    int32_t reserved1 = 0;
    float D2 = 0;
    int32_t reserved2 = 0;
    int32_t flags = 0;

    static bool IsGps(int satellite) { return satellite >= 1 && satellite <= 32; }
    static bool IsGlonass(int satellite) { return satellite >= 38 && satellite <= 61; }
};

// One epoch: a time and the satellites' records in the order they were added.
class NReceiverEpoch {
public:
    static constexpr int kGrowth = 12;

    NReceiverEpoch();
    NReceiverEpoch(const NReceiverEpoch& other);
    NReceiverEpoch& operator=(const NReceiverEpoch& other);

    void Clear();
    // Appends a copy; the array grows by 12 records when full (NXReceiver 1
    // when it cannot, the epoch unchanged).
    void AddSatMeas(const NSatMeas& meas);
    void GetSatNumbers(int* numbers) const;
    bool GetSatMeasAt(int index, NSatMeas& meas) const;
    bool FindSatMeas(int satellite, NSatMeas& meas) const;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }

    NGPSTime time;

private:
    int32_t capacity_ = 0;
    int32_t count_ = 0;
    std::unique_ptr<NSatMeas[]> records_;
};

// What a reader knows about the whole file.
struct NReceiverHeader {
    uint32_t size = 0;  // input length in bytes
    NGPSTime firstEpoch;
    NGPSTime lastEpoch;
    int32_t satelliteLimit = 0;  // most satellites a logging set-up tracks
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t occupations = 0;
    int32_t leapSeconds = 0;
    float antennaHeight = 0;
    float valueC = 0;
    NCString text1;
    NCString text2;
    NCString receiverSerial;
    NCString receiverComponent;
    NCString receiverModel;
    NCString receiverVersion;
    NCString antennaSerial;
    NCString antennaType;
};

class NAntennaModel {
public:
    NAntennaModel() = default;
    explicit NAntennaModel(const char* name) : name(name) {}
    virtual ~NAntennaModel() = default;

    // Both names pass their checks, the radius lies in [0, 9.9999] and each
    // offset in [-99.9999, 99.9999].
    virtual bool IsValid() const;
    // 1 to 16 characters, none of "-/()", "<" or ">" only in "<None>".
    static bool IsValidName(const NCString& text);
    // The same with "/(),": a hyphen is allowed, a comma is not.
    static bool IsValidNGSId(const NCString& text);
    // Vertical height of a measured height: the slant reduced by the radius
    // (below the radius the height is taken as it is), plus the offset.
    float SlantToVertical(float height) const;

    NCString name{"<None>"};
    NCString ngsId{"<None>"};
    float verticalOffset = 0;
    float offset2 = 0;
    float offset3 = 0;
    float radius = 0;
    NCUnits units;
};

// One site occupation: the period during which the antenna stood on a marker.
class NSiteObs {
public:
    NSiteObs() = default;
    virtual ~NSiteObs() = default;

    // Hooks for occupation kinds that read a record of their own; the plain
    // occupation has none.
    virtual void ReadFrom(std::istream&) {}
    virtual void Refresh() {}

    // Whether the antenna height is reduced with SlantToVertical.
    virtual bool UsesAntennaModel() const;
    virtual bool HasValidAntennaName() const { return NAntennaModel::IsValidName(antenna.name); }
    virtual bool HasNotes() const { return false; }
    virtual NCTList<NNote> GetNotes() const { return {}; }
    virtual void SetNotes(const NCTList<NNote>&) {}

    NCString name;
    NCString number;
    float antennaHeight = 0;
    NGPSTime start;
    NGPSTime end;
    NCCoordinate position;
    NAntennaModel antenna;
};

// sigma(s) = base + scale * exp(-(s + offset) * rate) for a signal strength s.
struct NNoiseModel {
    double base = 0;
    double scale = 0;
    double offset = 0;
    double rate = 0;
    double Sigma(double strength) const;
};

// The abstract source of observation epochs.
class NReceiver {
public:
    NReceiver();
    virtual ~NReceiver() = default;

    virtual int GetKind() const { return 0; }
    // Clears the epoch and fills it with the epoch the mode asks for; false
    // when there is none.
    virtual bool ReadEpoch(int mode, NReceiverEpoch& epoch);
    virtual int32_t GetFilePosition() { return 0; }
    virtual bool FindEpoch(const NGPSTime& from, const NGPSTime& to, NReceiverEpoch& epoch);
    virtual NCPTList<NSiteObs>& GetSiteObsList() { return siteList; }
    virtual NReceiverHeader& GetHeader() { return header; }

    NReceiverHeader header;
    NCPTList<NSiteObs> siteList;
    int32_t typeCode = 0;
    NGPSTime referenceTime;
    NNoiseModel l1Phase, l2Phase, l1Code, l2Code;

protected:
    // The search a file reader's FindEpoch makes: a few interpolation steps
    // over the file's `size` bytes (`seek` moves to an offset) land near the
    // wanted time, then a walk reaches the first epoch not before it, and
    // reading goes on behind that epoch.
    bool SearchEpochByInterpolation(const NGPSTime& wanted, const NGPSTime& limit, int64_t size,
                                    const std::function<void(int64_t)>& seek, NReceiverEpoch& epoch);
};

struct NEpochPosition {
    NGPSTime time;
    NCCoordinate position;
};

class NPosReader {
public:
    virtual bool Read(int mode, NEpochPosition& fix);
    virtual ~NPosReader() = default;
};

struct NGPSIonoModel {
    double alpha[4] = {};
    double beta[4] = {};
    void Set(const double a[4], const double b[4]);
};

struct NGPSUTCModel {
    NGPSTime referenceTime;
    int32_t leapSeconds = 0;
    double A0 = 0;
    double A1 = 0;
};

struct NGLOUTCModel {
    NGPSTime referenceTime;
    double tauC = 0;  // s
    int32_t leapSeconds = 0;
};

// The abstract source of broadcast orbits and of the ionosphere and UTC models.
class NOrbitLoader {
public:
    virtual ~NOrbitLoader() = default;
    // A new orbit the caller deletes, or null at the end.
    virtual NOrbit* GetOrbit(int mode) = 0;
    virtual NGPSOrbit* GetGPSOrbit(int) { return nullptr; }
    virtual NGLOOrbit* GetGLOOrbit(int) { return nullptr; }
    // Copy the model held; false (argument untouched) for a null argument or
    // when the loader holds none.
    virtual bool GetIonoModel(NGPSIonoModel* model);
    virtual bool GetGPSUTCModel(NGPSUTCModel* model);
    virtual bool GetGLOUTCModel(NGLOUTCModel* model);

    int32_t hasIono = 0;
    int32_t hasGpsUtc = 0;
    int32_t hasGloUtc = 0;
    NGPSIonoModel iono;
    NGPSUTCModel gpsUtc;
    NGLOUTCModel gloUtc;
};

// One satellite's clock record.
struct NClock {
    int32_t satellite = 0;  // 1 to 85
    NGPSTimeWindow validity;
    NGPSTime referenceTime;
    double bias = 0;   // s
    double drift = 0;  // s/s
    double driftRate = 0;
};

class NClockLoader {
public:
    virtual ~NClockLoader() = default;
    virtual NClock* GetClock(int mode) = 0;
};

}  // namespace kestrova
