/*
 * Decodes a binary measurement log of 42-byte records into the NObs channel table. Decode checks
 * the count against both the table limit and the message length before it touches a record, and a
 * bad count ends the decode before EndOfLog. A message with another ID skips the records but still
 * runs EndOfLog, so it counts as an epoch without observations.
 */
#include "classlib/log/obsnav/nlogzmes.h"

#include "classlib/base/bytefield.h"

namespace {
constexpr int kFirstRecord = 26;
constexpr int kRecordSize = 42;
}  // namespace

int nLogZMES::CheckObsCount(nDataMsg& msg, int n)
{
    if (n >= 0 && n <= 72)
        return 1;
    InvalidField(msg, 4, "number of observations", "value of %d", n);
    return 0;
}

int nLogZMES::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    Reset();
    SetStatus(N_DECODED);
    int n = 0;
    if (raw[0] == 0xAA && nLeI32(raw + 4) == kMessageId) {
        try {
            SetTime(nLeI32(raw + 12), nLeF64(raw + 16));
        } catch (const nTimeSetExcept& e) {
            InvalidField(msg, 3, "time", "%s", e.Message().c_str());
        }
        n = nLeU16(raw + 24);
        if (!CheckObsCount(msg, n))
            return 1;
        // The records announced must lie inside the message.
        if (kFirstRecord + kRecordSize * n > nMessageLength(raw)) {
            InvalidField(msg, 4, "number of observations", "value of %d", n);
            return 1;
        }
        for (int i = 0; i < n; ++i) {
            const unsigned char* p = raw + kFirstRecord + kRecordSize * i;
            nTrStat status;
            int r;
            try {
                status.SetOem3(nLeU32(p + 2));
                r = AssignChannel(status);
            } catch (const nExcept& e) {
                // Only this observation is lost.
                InvalidField(msg, 9 * i + 14, "tracking status", "%s", e.Message().c_str());
                continue;
            }
            Record(r).SetValues(nLeU16(p), nLeF64(p + 6), nLeF32(p + 14), nLeF64(p + 18),
                                nLeF32(p + 26), nLeF32(p + 30), nLeF32(p + 34), nLeF32(p + 38));
        }
    }
    EndOfLog();
    if (!CheckPrns(msg, n))
        return 1;
    // Passing false holds PRNs from 120 up to the same 28800 s lock time limit as the others.
    CheckLimits(msg, false);
    return 1;
}
