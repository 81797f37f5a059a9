#pragma once
// RINEX version 2 observation files: the observation header, epoch lines
// (events), observation records, and the removal of the receiver's
// millisecond clock steps from epoch times and pseudoranges.

#include <map>
#include <cstdint>
#include <vector>

#include "classlib/gnss/ngpstime.h"
#include "classlib/io/rinex/nrinexfile.h"

namespace kestrova {

class NXRinexObsHeader : public NCException {
public:
    enum : int { kLineMissing = 1, kBadType = 3 };
    explicit NXRinexObsHeader(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXRinexObsEvent : public NCException {
public:
    enum : int { kBadSatellites = 3 };
    explicit NXRinexObsEvent(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

class NXRinexObsFile : public NCException {
public:
    enum : int { kRecordMissing = 1, kBadHeader = 5 };
    explicit NXRinexObsFile(int code) : NCException(code, "", -1, nullptr, nullptr, nullptr) {}
};

// Observation types as the readers keep them; kObsOther stands for a type
// the model has no place for (read past, not kept).
enum NRinexObsType : int {
    kObsOther = -1,
    kObsC1 = 0,
    kObsC2 = 1,
    kObsL1 = 2,
    kObsL2 = 3,
    kObsP1 = 4,
    kObsP2 = 5,
    kObsD1 = 6,
    kObsD2 = 7,
    kObsS1 = 8,
    kObsS2 = 9,
};
// The code of a descriptor ("C1", "L2", "C1P", ...); kObsOther for types the
// model does not carry; NXRinexObsHeader 3 for a blank one.
int RinexObsTypeCode(const NCString& descriptor);

struct NRinexObsHeader {
    // Parses the header lines after those of NRinexHeader::Read.
    void Read(NRinexDataFile& file);

    NCString markerName, markerNumber, observer, agency;
    NCString receiverNumber, receiverType, receiverVersion;
    NCString antennaNumber, antennaType;
    float antennaHeight = 0, antennaEast = 0, antennaNorth = 0;
    int32_t wavelengthL1 = 1, wavelengthL2 = 1;
    std::vector<int> types;
    double interval = 0;  // s; 0 when the header gives none
    NGPSTime firstObs, lastObs;
    int32_t satellites = 0;
    NCString timeSystem;
    int32_t leapSeconds = 0;
};

struct NRinexObsSat {
    int32_t system = 'G';  // 'G', 'R', 'S', 'E', 'J', 'C', 'I' or 'T'
    int32_t prn = 0;
};

struct NRinexObsEvent {
    // Parses an epoch line and its continuation lines (read from file).
    void Read(NRinexDataFile& file, const NCString& line);
    // Flags 0 and 1 are observation epochs, 6 repeats observations (cycle
    // slips); 2 to 5 carry special records.
    bool HasSatellites() const { return flag == 0 || flag == 1 || flag == 6; }

    int32_t valid = 0;
    int32_t flag = -1;
    int32_t count = 0;
    float version = 0;
    NGPSTime time;
    std::vector<NRinexObsSat> satellites;
};

struct NRinexObsRecord {
    int32_t lli1 = 0, lli2 = 0, ssi1 = 0, ssi2 = 0;
    double C1 = 0, C2 = 0, L1 = 0, L2 = 0, P1 = 0, P2 = 0, D1 = 0, D2 = 0;
};

struct NRinexObsEpoch {
    NGPSTime time;
    std::vector<NRinexObsSat> satellites;
    std::vector<NRinexObsRecord> records;  // one per satellite, same order
};

class NRinexObsFile : public NRinexDataFile {
public:
    // A step between epochs counts as a receiver clock step only when it is
    // a whole number of milliseconds no larger than this.
    static constexpr double kMaxClockStep = 0.010;

    void ReadHeader() override;
    void RewindToData() override;

    bool ReadNextEvent(NRinexObsEvent& event);
    bool ReadPreviousEvent(NRinexObsEvent& event, bool skipCurrent);
    void SkipEventRecords(const NRinexObsEvent& event);
    void TrackClockJumps(NRinexObsEvent& event);
    void ReadObsRecords(NRinexObsEpoch& epoch, const NRinexObsEvent& event);
    // Observation j of a record, from the record line that holds it.
    void ReadObservation(const NCString& line, int j, NRinexObsRecord& record) const;

    const NRinexObsHeader& ObsHeader() const { return obsHeader_; }
    double ClockOffsetMs() const { return clockOffset_; }

private:
    int LinesPerRecord() const;
    void ParseEvent(const NCString& line, NRinexObsEvent& event);
    // The next line of an epoch's records; false, with the file left before
    // it, when it is an epoch line.
    bool ReadRecordLine(NCString& line);

    // The clock steps accumulate in file order. A backward reading takes the
    // offset each epoch had in one forward pass, so both directions agree.
    struct ClockState {
        double offsetMs = 0;
        bool firstEpoch = true;
        NGPSTime previous;
    };
    void BuildClockStates();

    long eventStart_ = -1;    // file offset of the last event's line
    long dataStart_ = 0;      // file offset of the first line after the header
    double clockOffset_ = 0;  // ms
    bool firstEpoch_ = true;
    NGPSTime previous_;
    NRinexObsHeader obsHeader_;
    // After each event, by the offset of its line; built on the first
    // backward reading.
    std::map<long, ClockState> clockStates_;
    bool clockStatesBuilt_ = false;
};

}  // namespace kestrova
