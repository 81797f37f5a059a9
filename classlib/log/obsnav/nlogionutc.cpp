/*
 * Splits one message into two models that succeed or fail apart: the ionosphere coefficients go to
 * ion, the clock and leap second values to utc. The header decoder returns where the body starts,
 * or 0 to stop, and both the binary and the text branch then lead to the same closing steps, which
 * judge the ionosphere by the UTC week and derive the UTC times.
 */
#include "classlib/log/obsnav/nlogionutc.h"

#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"

int NLogIONUTC::Decode(nDataMsg& msg, const unsigned char* raw)
{
    ion.SetStatus(N_DECODED);
    utc.SetStatus(N_DECODED);
    const int body = NOem4Hdr::Decode(msg, raw);
    if (body == 0)
        return 1;
    double* coefficients[8] = {&ion.alpha0, &ion.alpha1, &ion.alpha2, &ion.alpha3,
                               &ion.beta0,  &ion.beta1,  &ion.beta2,  &ion.beta3};
    // The order in this log, with DN ahead of the two leap second counts.
    int32_t* ints[4] = {&utc.WNlsf, &utc.DN, &utc.dtLS, &utc.dtLSF};
    if (raw[0] == 0xAA) {
        // Eight coefficients take 64 bytes, the UTC values 40 and the last word 4, which makes
        // 108; the 4 taken off are the checksum.
        if (nMessageLength(raw) - body - 4 < 108) {
            ion.NotEnoughFields(msg);
            utc.NotEnoughFields(msg);
            return 1;
        }
        const unsigned char* p = raw + body;
        for (int k = 0; k < 8; ++k)
            *coefficients[k] = nLeF64(p + 8 * k);
        utc.WNt = nLeI32(p + 64);
        utc.tot = nLeU32(p + 68);
        utc.A0 = nLeF64(p + 72);
        utc.A1 = nLeF64(p + 80);
        for (int k = 0; k < 4; ++k)
            *ints[k] = nLeI32(p + 88 + 4 * k);
        lastWord = nLeI32(p + 104);
    } else {
        const auto f = NOem4Fields::ToChecksum(reinterpret_cast<const char*>(raw),
                                               static_cast<size_t>(body), ",;");
        for (int k = 0; k < 8; ++k) {
            if (!f.Has(k)) {
                ion.NotEnoughFields(msg);
                break;
            }
            *coefficients[k] = nLeadingDouble(f[k]);
        }
        // The UTC part is read whole or not at all, while the coefficients above are kept up to
        // the first gap.
        if (!f.Has(16)) {
            utc.NotEnoughFields(msg);
        } else {
            utc.WNt = static_cast<int32_t>(nLeadingLong(f[8]));
            utc.tot = nLeadingDouble(f[9]);
            utc.A0 = nLeadingDouble(f[10]);
            utc.A1 = nLeadingDouble(f[11]);
            for (int k = 0; k < 4; ++k)
                *ints[k] = static_cast<int32_t>(nLeadingLong(f[12 + k]));
            lastWord = static_cast<int32_t>(nLeadingLong(f[16]));
        }
    }
    // Both forms: a log without a UTC week carries no valid ionosphere model.
    if (utc.WNt == 0)
        ion.SetStatus(N_INVALID_FIELD);
    // Must come before SetReferenceTimes, which resolves short weeks against this reference.
    if (current.IsSet())
        utc.SetWeekReference(current);
    utc.SetReferenceTimes(msg);
    return 1;
}
