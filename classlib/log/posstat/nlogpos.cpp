/*
 * Decodes position messages that arrive either as binary, marked by a first byte of 0xAA, or as
 * text. A small field reader hides the difference, so each decoder reads its values once, in
 * message order, and that order is the layout. Values land in the decoder's own members, while
 * problems go to the message object and the status. Range checks come last and run only when the
 * message reports a computed solution.
 */
#include "classlib/log/posstat/nlogpos.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "classlib/log/nbits.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

// The fields of a POS or PXY message in order, from either form.
class Oem3Fields {
public:
    // Binary values start at byte 12, after the header. A body end at or past gappedLength selects
    // the gapped layout; for text the cursor is given an end of 0 and is not read.
    explicit Oem3Fields(const unsigned char* raw, int gappedLength)
        : binary_(raw[0] == 0xAA),
          cursor_(raw, 12, binary_ ? nBinaryBodyEnd(raw) : 0,
                  binary_ && nBinaryBodyEnd(raw) >= gappedLength)
    {
        if (!binary_) {
            split_.SetText(reinterpret_cast<const char*>(raw));
            // Drops the leading field, so that the next one read is the week.
            split_.NextField();
        }
    }

    // ASCII weeks are written as reals and truncated; clamped like the
    // integer fields, so a wild week is refused later instead of overflowing.
    int Week()
    {
        if (binary_)
            return cursor_.I32();
        const double week = std::trunc(Real());
        // NaN has to be caught before the cast, which is undefined for it. Otherwise 1562.9 gives
        // 1562 and 1e12 gives 2147483647.
        if (std::isnan(week))
            return 0;
        return static_cast<int>(std::clamp(week, double(INT32_MIN), double(INT32_MAX)));
    }
    int Int() { return binary_ ? cursor_.I32() : nLeadingLong(split_.NextField()); }
    double Real() { return binary_ ? cursor_.F64() : nLeadingDouble(split_.NextField()); }
    void Gap() { cursor_.Gap(4); }

private:
    bool binary_;
    nBodyCursor cursor_;
    SearchLog split_;
};

// A binary message shorter than its layout is not decoded.
bool tooShort(nData& decoder, nDataMsg& msg, const unsigned char* raw, int length)
{
    if (raw[0] != 0xAA || nBinaryBodyEnd(raw) >= length)
        return false;
    decoder.NotEnoughFields(msg);
    return true;
}

}  // namespace

int nLogPOS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    return DecodePosition(msg, raw, true);
}

int nLogPOS::DecodePosition(nDataMsg& msg, const unsigned char* raw, bool fixedGeoid)
{
    msg.Clear();
    SetStatus(N_DECODED);
    RunGuarded(msg, [&] {
        if (tooShort(*this, msg, raw, kLength))
            return;
        Oem3Fields f(raw, kLength + 4);
        // The week needs its own statement: C++ leaves the order of argument evaluation open, so
        // two reads in one call could swap fields.
        const int week = f.Week();
        SetLogTime(msg, week, f.Real(), 3);
        const double lat = f.Real(), lon = f.Real(), height = f.Real();
        undulation = f.Real();
        datumId = f.Int();
        f.Gap();
        // The held height is the sum of both fields: a height of 1000 with an undulation of -16 is
        // stored as 984.
        position.SetPosition(lat, lon, height + undulation, GEOGD);
        if (fixedGeoid)
            SetFixedGeoid(undulation);
        const double sLat = f.Real(), sLon = f.Real(), sHeight = f.Real();
        position.SetStdDev(sLat, sLon, sHeight, GEOGD);
        nSolnSt::Set(msg, f.Int(), 12);
        if (SolutionComputed())
            CheckGeographic(msg, 4, -550, 1200, 63);
    });
    return 1;
}

int NLogPXY::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    RunGuarded(msg, [&] {
        if (tooShort(*this, msg, raw, 88))
            return;
        // PXY has no gapped layout; a threshold this large keeps the cursor in the plain one.
        Oem3Fields f(raw, 1 << 30);
        const int week = f.Week();
        SetLogTime(msg, week, f.Real(), 3);
        const double x = f.Real(), y = f.Real(), z = f.Real();
        position.SetXYZ(x, y, z);
        const double sx = f.Real(), sy = f.Real(), sz = f.Real();
        position.SetStdDevXYZ(sx, sy, sz);
        nSolnSt::Set(msg, f.Int(), 10);
        fixStatus = f.Int();
        differentialLag = f.Real();
        if (!SolutionComputed())
            return;
        const NCVector s = position.GetStdDev(CART);
        CheckBound(msg, 7, "X std", s[0], 0, 2e9);
        CheckBound(msg, 8, "Y std", s[1], 0, 2e9);
        CheckBound(msg, 9, "Z std", s[2], 0, 2e9);
        // An unknown fix status is reported and then held as 0, so a received 7 does not stay in
        // the member. This happens only for a computed solution.
        if (fixStatus < 0 || fixStatus > 2) {
            CheckBound(msg, 11, "fix status", fixStatus, 0, 2);
            fixStatus = 0;
        }
    });
    return 1;
}
