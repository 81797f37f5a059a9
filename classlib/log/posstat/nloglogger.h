#pragma once
// The data logger's own logs: FILEHDR (the file header), SITEDEF (a site
// occupation, chained through the file) and GROUPDEF (the logging group),
// each with the reporters of its status word.

#include <cstdint>
#include <string>

#include "classlib/log/oem4hdr/noem4hdr.h"

// One two-text reporter per listed bit of a status word.
template <int Bits>
class NStatusWord {
public:
    struct Texts {
        int setSeverity;
        const char* set;
        int clearSeverity;
        const char* clear;
    };

    explicit NStatusWord(const Texts (&texts)[Bits])
    {
        for (int i = 0; i < Bits; ++i)
            reporters_[i].Setup(texts[i].setSeverity, texts[i].set, texts[i].clearSeverity,
                                texts[i].clear);
    }

    void Update(nDataMsg& msg, unsigned int word)
    {
        statusWord = word;
        for (int i = 0; i < Bits; ++i)
            reporters_[i].Update(msg, static_cast<int>((word >> i) & 1u));
    }

    unsigned int statusWord = 0;

private:
    NBitSequence reporters_[Bits];
};

class NFileStatus : public NStatusWord<6> {
public:
    NFileStatus();
};

class NSiteStatus : public NStatusWord<3> {
public:
    NSiteStatus();
};

class NGroupStatus : public NStatusWord<5> {
public:
    NGroupStatus();
};

class NLogFILEHDR : public NFileStatus, public virtual NOem4Hdr {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    std::string fileText;
    int fileSize = 0;
    int valueB = 0;
    nTime firstTime, secondTime;
    int valueC = 0;
    double valueD = 0.0;
    int valueE = 0, valueF = 0;
    // The fourth is the byte position of the GROUPDEF log, the fifth that of
    // the first SITEDEF log.
    int fileValues[11] = {};
};

class NLogSITEDEF : public NSiteStatus, public virtual NOem4Hdr {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    int nextSitePosition = 0;
    std::string siteId;
    std::string siteName;
    int siteValue = 0;
    float antennaHeight = 0.0f;
    std::string antennaModel;
    nTime startTime, endTime;
    int lastSiteValue = 0;
};

class NLogGROUPDEF : public NGroupStatus, public virtual NOem4Hdr {
public:
    static constexpr int kMaxEntries = 20;
    // Where the entries begin in a binary log.
    static constexpr int kFixedEnd = 196;

    struct Entry {
        uint32_t log = 0;
        uint32_t trigger = 0;
        float period = 0.0f;
        uint32_t port = 0;
        float real = 0.0f;
        int16_t value = 0;
        uint8_t bytes[2] = {};
    };

    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    std::string groupName, groupText2, antennaNumber, antennaModel;
    float antennaHeight = 0.0f;
    float elevationCutoff = 0.0f;
    int minimumSatellites = 0;
    int groupValue1 = 0;
    // Fixed position (latitude, longitude, height) or averaging parameters.
    double positionReals[3] = {};
    std::string groupText3, siteName;
    int groupValue2 = 0;
    std::string groupText4;
    uint8_t groupByte = 0;
    int16_t groupShort = 0;
    int groupValue3 = 0;
    double groupReal = 0.0;
    int groupValue4 = 0;
    int entryCount = 0;
    Entry entries[kMaxEntries];

private:
    void DecodeBinary(nDataMsg& msg, const unsigned char* raw);
    void DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body);
};
