/*
 * Reads four forms of a range log into one Observation structure and files the results in the NObs
 * channel table. Decode picks the form, takes time, count and self-test word from its header, and
 * then unpacks the records one by one. Store finishes a record: it decodes the tracking word,
 * completes compressed values and claims the channel. The time flags come from the self-test word
 * and must be set before EndOfLog, which uses them. PRN and limit checks follow, as they read the
 * lists that EndOfLog builds.
 */
#include "classlib/log/obsnav/nlogrge.h"

#include "classlib/base/bytefield.h"
#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/obsnav/nrangecodes.h"
#include "classlib/base/hextext.h"

namespace {
constexpr int kMaxObservations = 72;
constexpr double kL1Wavelength = 0.19029367;
constexpr double kL2Wavelength = 0.24421021;

// Index of a record field in the text line, where k is its index in record 0. The PRN of record 1
// is thus 9 + 5 = 14. Diagnostics number fields from 1, so they use an index one higher than the
// text access does.
int fieldOf(int i, int k) { return 9 * i + k; }
}  // namespace

int nLogRGE::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    Reset();

    const bool binary = raw[0] == 0xAA;
    Form form = kRGEA;
    int week = 0;
    double seconds = 0.0;
    long n = 0;
    unsigned selfTest = 0;
    int32_t length = 0;
    const char* text = reinterpret_cast<const char*>(raw);
    const auto fields = NOem4Fields::ToChecksum(binary ? "" : text, 0, ",");
    if (binary) {
        int32_t id = nLeI32(raw + 4);
        length = nMessageLength(raw);
        // A binary ID other than 32 or 33 is decoded as RGED.
        form = id == 32 ? kRGEB : id == 33 ? kRGEC : kRGED;
        if (form == kRGEB) {
            week = nLeI32(raw + 12);
            seconds = nLeF64(raw + 16);
            n = nLeI32(raw + 24);
            selfTest = nLeU32(raw + 28);
        } else {
            n = nLeU16(raw + 12);
            week = nLeU16(raw + 14);
            // The compressed header counts time in hundredths of a second: 12345 is 123.45 s.
            seconds = nLeU32(raw + 16) * 0.01;
            selfTest = nLeU32(raw + 20);
        }
    } else {
        week = static_cast<int>(nLeadingLong(fields[1]));
        seconds = nLeadingDouble(fields[2]);
        n = nLeadingLong(fields[3]);
        selfTest = HexToInt(fields[4]);
    }

    try {
        SetTime(week, seconds);
    } catch (const nTimeSetExcept& e) {
        InvalidField(msg, 3, "time", "%s", e.Message().c_str());
    }

    const int recordSize = form == kRGEB ? 44 : 20;
    const int first = form == kRGEB ? 32 : 24;
    // The count must fit the message that carries it.
    if (n < 0 || n > kMaxObservations || (binary && first + recordSize * n > length)) {
        InvalidField(msg, 4, "number of observations", "value of %d", static_cast<int>(n));
        return 1;
    }
    nSelfTst::Set(selfTest);

    for (int i = 0; i < n; ++i) {
        Observation o;
        if (!binary) {
            if (!fields.Has(fieldOf(i, 13))) {
                NotEnoughFields(msg);
                break;
            }
            o.prn = static_cast<int>(nLeadingLong(fields[fieldOf(i, 5)]));
            o.pseudorange = nLeadingDouble(fields[fieldOf(i, 6)]);
            o.psrStd = nLeadingDouble(fields[fieldOf(i, 7)]);
            o.carrierPhase = nLeadingDouble(fields[fieldOf(i, 8)]);
            o.adrStd = nLeadingDouble(fields[fieldOf(i, 9)]);
            o.doppler = nLeadingDouble(fields[fieldOf(i, 10)]);
            o.cToNo = nLeadingDouble(fields[fieldOf(i, 11)]);
            o.lockTime = nLeadingDouble(fields[fieldOf(i, 12)]);
            o.status = HexToInt(fields[fieldOf(i, 13)]);
            Store(msg, i, o, false);
            continue;
        }
        const unsigned char* p = raw + first + recordSize * i;
        if (form == kRGEB) {
            o.prn = nLeI32(p);
            o.pseudorange = nLeF64(p + 4);
            o.psrStd = nLeF32(p + 12);
            o.carrierPhase = nLeF64(p + 16);
            o.adrStd = nLeF32(p + 24);
            o.doppler = nLeF32(p + 28);
            o.cToNo = nLeF32(p + 32);
            o.lockTime = nLeF32(p + 36);
            o.status = nLeU32(p + 40);
            Store(msg, i, o, false);
            continue;
        }
        uint32_t w0 = nLeU32(p), w1 = nLeU32(p + 4), w2 = nLeU32(p + 8), w3 = nLeU32(p + 12),
                 w4 = nLeU32(p + 16);
        o.prn = static_cast<int>(w0 & 0x3F);
        o.cToNo = ((w0 >> 6) & 0x1F) + 20.0;
        o.lockTime = (w0 >> 11) / 32.0;
        o.carrierPhase = static_cast<int32_t>(w1) / 256.0;
        o.doppler = (static_cast<int32_t>(w2) >> 4) / 256.0;
        // The low four bits of w2 extend w3 to a signed 36-bit pseudorange in 1/128 m. With nibble
        // F and w3 = FFFFFF80, high becomes -1 and the sum is -128, which is -1 m.
        int64_t high = static_cast<int64_t>(w2 & 0xF);
        if (high & 0x8)
            high -= 16;
        o.pseudorange = static_cast<double>(high * 4294967296LL + w3) / 128.0;
        o.adrStd = ((w4 & 0xF) + 1) / 512.0;
        unsigned psrCode = (w4 >> 4) & 0xF;
        // RGEC codes the deviation linearly, so code 3 is 0.25 m; RGED looks the same four bits up
        // in a table.
        o.psrStd = form == kRGEC ? (psrCode + 1) / 16.0 : nPsrStdFromCode(psrCode);
        o.status = w4 >> 8;
        Store(msg, i, o, true);
    }

    // Fine time needs bits 8, 9, 10 and 25 clear, and validity needs just bit 9 clear, so fine
    // time implies valid time.
    fineTime = (selfTest & (0x700u | 1u << 25)) == 0;
    validTime = (selfTest & (1u << 9)) == 0;
    try {
        EndOfLog();
    } catch (const NObsAntSwitched& e) {
        ReportError(msg, e.Message().c_str());
        return 1;
    }

    if (!CheckPrns(msg, static_cast<int>(n)))
        return 1;
    if (fineTime && BoundChecksEnabled())
        CheckLimits(msg, true);
    return 1;
}

// Works on its own copy of the observation, so the compressed corrections do not reach the caller.
// A bad tracking word or an occupied channel loses this observation, and the caller goes on with
// the next.
int nLogRGE::Store(nDataMsg& msg, int i, Observation o, bool compressed)
{
    nTrStat status;
    try {
        status.SetOem3(o.status);
    } catch (const nTrStatExcept& e) {
        InvalidField(msg, fieldOf(i, 14), "tracking status", "%s", e.Message().c_str());
        return 0;
    }
    if (compressed) {
        if (status.systemType == 2)
            o.prn += 119;
        // The compressed phase is a 32-bit count of 1/256 cycles that wraps; the pseudorange and
        // the wavelength serve to restore the full phase.
        o.carrierPhase = nUnwrapCarrierPhase(
            o.pseudorange, status.frequency == 1 ? kL2Wavelength : kL1Wavelength, o.carrierPhase);
    }
    int r;
    try {
        r = AssignChannel(status);
    } catch (const NObsInUseExcept& e) {
        InvalidField(msg, fieldOf(i, 14), "tracking status", "%s", e.Message().c_str());
        return 0;
    }
    Record(r).SetValues(o.prn, o.pseudorange, o.psrStd, o.carrierPhase, o.adrStd, o.doppler,
                        o.cToNo, o.lockTime);
    return 1;
}
