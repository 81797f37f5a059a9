#pragma once
// OEM3-style RAS log: up to 50 raw GPS almanac subframes (4 and 5, parity
// removed), and the UTC and ionosphere models of subframe 4 page 18.

#include <cstdint>

#include "classlib/base/ncexception.h"
#include "classlib/log/ntlog.h"

class nRawAlmSubframe {
public:
    virtual ~nRawAlmSubframe() = default;
    void Set(int subframe, int page, const unsigned char* bytes);

    int32_t subframeNumber = 0;
    int32_t pageNumber = 0;
    unsigned char data[30] = {};
};

class NXLogRAS : public NCException {
public:
    enum : int { kNoPage18 = 0, kBadIndex = 1 };
    explicit NXLogRAS(int code);
};

class nLogRAS : public nTLog {
public:
    static constexpr int kMaxSubframes = 50;

    // Always 1.
    int Decode(nDataMsg& msg, const unsigned char* raw) override;

    int GetSubframeCount() const { return static_cast<int>(subframeCount); }
    // Subframe index 1..N.
    nRawAlmSubframe GetSubframe(int index) const;
    void CheckSubframeIndex(int index) const;

    // UTC model of page 18; each raises NXLogRAS code 0 without page 18.
    nTime GetUtcReferenceTime() const;
    double GetUtcA0() const;
    double GetUtcA1() const;
    int GetLeapSeconds() const;
    // 1 after storing the page 18 coefficients; 0 without page 18 or after
    // a decode with a bad time.
    int GetIonoModel(double alpha[4], double beta[4]) const;

    nTime referenceTime;
    uint32_t word = 0;
    uint32_t subframeCount = 0;
    nRawAlmSubframe subframes[kMaxSubframes];

private:
    // The 30 bytes of subframe 4 page 18.
    const unsigned char* Page18() const;
};
