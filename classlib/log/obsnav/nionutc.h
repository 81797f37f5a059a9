#pragma once
// The GPS broadcast ionosphere (Klobuchar) and UTC models as logs deliver
// them, and the decoders of the OEM3-style ION and UTC logs.

#include <cstdint>

#include "classlib/log/ndata.h"
#include "classlib/log/ntime.h"

class nIon : public nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }
    double alpha0 = 0, alpha1 = 0, alpha2 = 0, alpha3 = 0;
    double beta0 = 0, beta1 = 0, beta2 = 0, beta3 = 0;

protected:
    double* Coefficient(int k);
};

class nUtc : public nData {
public:
    int Decode(nDataMsg&, const unsigned char*) override { return 1; }

    // Derives the leap-second time (end of day DN of week WNlsf) and the
    // reference time (WNt, tot); a time that cannot be formed is reported
    // and the old one kept. Always 1.
    int SetReferenceTimes(nDataMsg& msg);
    // Weeks below 1024 are 10-bit weeks, resolved against this time (else
    // the latest such week not after today plus a few weeks).
    void SetWeekReference(const nTime& reference) { weekReference_ = reference; }

    double A0 = 0, A1 = 0, tot = 0;
    int32_t WNt = 0, WNlsf = 0, dtLS = 0, dtLSF = 0, DN = 0;
    nTime leapSecondTime;
    nTime referenceTime;

private:
    nTime WeekStart(int week) const;
    nTime weekReference_;
};

class nLogION : public nIon {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};

class nLogUTC : public nUtc {
public:
    int Decode(nDataMsg& msg, const unsigned char* raw) override;
};
