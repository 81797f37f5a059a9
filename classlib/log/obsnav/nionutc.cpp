/*
 * Fills the ionosphere and UTC models from their own logs, where a first byte of 0xAA marks a
 * binary message and anything else is read as comma-separated text. The UTC decoder stores its
 * eight raw values first and then calls SetReferenceTimes, which turns them into full times
 * through WeekStart. Both decoders return 1 even for a message that is too short, so the return
 * value does not tell success.
 */
#include "classlib/log/obsnav/nionutc.h"

#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/ntime.h"

// Indexes the members in log order, 0 to 3 alpha and 4 to 7 beta, so k = 5 is beta1. k is not
// checked.
double* nIon::Coefficient(int k)
{
    double* c[] = {&alpha0, &alpha1, &alpha2, &alpha3, &beta0, &beta1, &beta2, &beta3};
    return c[k];
}

nTime nUtc::WeekStart(int week) const
{
    if (week < 1024)
        return nResolveWeek(week, 0.0, nTime(), weekReference_);
    nTime t;
    t.SetGPSTime(week, 0.0);
    return t;
}

int nUtc::SetReferenceTimes(nDataMsg& msg)
{
    // The leap second falls at the end of day DN (1 = Sunday); DN 7 ends the
    // week, so the day is counted from the week's start.
    try {
        nTime t = WeekStart(WNlsf);
        // Thrown only to reach the handler below, which reports a bad day in the same way as a bad
        // week.
        if (DN < 0 || DN > 7)
            throw nTimeSetExcept(11, "week seconds");
        // DN 1 adds 86400 s, the end of Sunday; DN 7 adds 604800 s, the start of the next week.
        t.AddSeconds(DN * 86400.0);
        leapSecondTime = t;
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 9, "time", "%s", e.Message().c_str());
    }
    // A separate try, so that a bad leap second week does not cost the reference time.
    try {
        nTime t = WeekStart(WNt);
        t.SetSecondsOfWeek(tot);
        referenceTime = t;
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 4, "time", "%s", e.Message().c_str());
    }
    return 1;
}

// Binary bodies as receivers write them: packed, the body right after the
// 12-byte header.
int nLogION::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    if (raw[0] == 0xAA) {
        if (nMessageLength(raw) < 12 + 64) {
            NotEnoughFields(msg);
            return 1;
        }
        for (int k = 0; k < 8; ++k)
            *Coefficient(k) = nLeF64(raw + 12 + 8 * k);
        return 1;
    }
    const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw), 0, ",");
    for (int k = 0; k < 8; ++k) {
        if (!f.Has(1 + k)) {
            NotEnoughFields(msg);
            break;
        }
        *Coefficient(k) = nLeadingDouble(f[1 + k]);
    }
    return 1;
}

int nLogUTC::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    int32_t* ints[] = {&WNt, &WNlsf, &dtLS, &dtLSF, &DN};
    if (raw[0] == 0xAA) {
        // Two doubles, the unsigned tot and five integers make 16 + 4 + 20 = 40 bytes.
        if (nMessageLength(raw) < 12 + 40) {
            NotEnoughFields(msg);
            return 1;
        }
        A0 = nLeF64(raw + 12);
        A1 = nLeF64(raw + 20);
        tot = nLeU32(raw + 28);
        for (int k = 0; k < 5; ++k)
            *ints[k] = nLeI32(raw + 32 + 4 * k);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw), 0, ",");
        double* reals[] = {&A0, &A1, &tot};
        for (int k = 0; k < 8; ++k) {
            if (!f.Has(1 + k)) {
                NotEnoughFields(msg);
                break;
            }
            if (k < 3)
                *reals[k] = nLeadingDouble(f[1 + k]);
            else
                *ints[k - 3] = static_cast<int32_t>(nLeadingLong(f[1 + k]));
        }
    }
    SetReferenceTimes(msg);
    return 1;
}
