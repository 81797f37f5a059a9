#pragma once
// OEM4-style range logs: RANGE (44-byte records) and RANGECMP (24-byte
// packed records), binary or ASCII, into the observation base.

#include "classlib/log/obsnav/nobs.h"
#include "classlib/log/oem4hdr/noem4hdr.h"

// What the two range decoders share: the log's outline, the channel choice
// and the time flags of the header's time status.
class NOem4RangeBase : public NObs, public virtual NOem4Hdr {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override = 0;

protected:
    // Decodes header and records; recordSize is the binary record's size,
    // asciiFields the ASCII fields per record. Returns the sequence number,
    // or 1 when the header could not be read.
    int DecodeRanges(nDataMsg& msg, const unsigned char* raw, int recordSize, int asciiFields);
    // One record from binary bytes, or from ASCII fields (record i).
    virtual void DecodeRecord(nDataMsg& msg, int i, const unsigned char* bytes) = 0;
    virtual void DecodeAsciiRecord(nDataMsg& msg, int i, const char* const* fields) = 0;
    // Diagnostic field number of record i's tracking status.
    virtual int StatusField(int i) const = 0;

    // Channel record of a tracking word, or -1 after reporting why the
    // observation is dropped.
    int ChannelOf(nDataMsg& msg, int i, unsigned word, nTrStat& status);
    // GLONASS frequency index of the channel field (channel + 7, 0..31);
    // -1 outside that range.
    static int GlonassIndex(unsigned field);
    // Sets the GLONASS frequency of a channel from its frequency field;
    // 0 after reporting a field outside 0..31.
    int SetGlonassFrequency(nDataMsg& msg, int i, int r, unsigned field);
};

class NLogRANGE : public NOem4RangeBase {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

private:
    void DecodeRecord(nDataMsg& msg, int i, const unsigned char* bytes) override;
    void DecodeAsciiRecord(nDataMsg& msg, int i, const char* const* fields) override;
    int StatusField(int i) const override { return 9 * i + 7; }
    struct Values {
        int prn;
        unsigned glonassField;
        double psr, psrStd, adr, adrStd, doppler, cno, lock;
        unsigned status;
    };
    void Store(nDataMsg& msg, int i, const Values& v);
};

class NLogRANGECMP : public NOem4RangeBase {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

private:
    void DecodeRecord(nDataMsg& msg, int i, const unsigned char* bytes) override;
    void DecodeAsciiRecord(nDataMsg& msg, int i, const char* const* fields) override;
    int StatusField(int i) const override { return 9 * i + 3; }
};
