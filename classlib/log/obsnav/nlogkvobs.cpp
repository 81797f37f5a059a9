/*
 * Brings three binary layouts to one 93-byte record, so that the getters read fixed offsets
 * whatever the message was. Decode picks the layout by message id, AcceptCount settles how many
 * records may be read, and only then are records written. Text messages and other ids return
 * before anything but msg is touched.
 */
#include "classlib/log/obsnav/nlogkvobs.h"

#include <cstring>

#include "classlib/base/bytefield.h"

namespace {
constexpr int kL1RecordSize = 31;

// Writes the low byte first whatever the byte order of the host, to match the getters, which read
// with nLeF64.
void putF64(unsigned char* p, double v)
{
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}
}  // namespace

double nLogKVOBS::GetL1Range(int i) const { return nLeF64(records[i] + 1); }
double nLogKVOBS::GetL2Range(int i) const { return nLeF64(records[i] + 9); }
double nLogKVOBS::GetL1Phase(int i) const { return nLeF64(records[i] + 17); }
double nLogKVOBS::GetL2Phase(int i) const { return nLeF64(records[i] + 25); }
double nLogKVOBS::GetL1Doppler(int i) const { return nLeF64(records[i] + 33); }
double nLogKVOBS::GetL2Doppler(int i) const { return nLeF64(records[i] + 41); }
double nLogKVOBS::GetL1RangeStd(int i) const { return nLeF64(records[i] + 50); }
double nLogKVOBS::GetL2RangeStd(int i) const { return nLeF64(records[i] + 58); }

int nLogKVOBS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    if (raw[0] != 0xAA)
        return 1;
    const int32_t length = nMessageLength(raw);
    // Tells apart the two ids that share a branch below: it sets the variant, the time scale and
    // the treatment of zero flags.
    const bool mapping = nLeI32(raw + 4) == 10000;
    switch (nLeI32(raw + 4)) {
    case 20001: {
        variant = 0;
        week = nLeU16(raw + 13);
        timeOfWeek = nLeI32(raw + 15);
        if (!AcceptCount(msg, raw[12], 27 + kRecordSize * raw[12], length))
            return 1;
        for (int i = 0; i < count; ++i) {
            const unsigned char* p = raw + 27 + kRecordSize * i;
            // Bytes 66 to 73 are not copied, so the table keeps what it held there.
            std::memcpy(records[i], p, 66);
            std::memcpy(records[i] + 74, p + 74, kRecordSize - 74);
        }
        break;
    }
    case 10001:
    case 10000:
        variant = mapping ? 2 : 1;
        week = nLeU16(raw + 12);
        // Brings hundredths of a second to milliseconds: 1234 becomes 12340.
        timeOfWeek = nLeI32(raw + 14) * (mapping ? 10 : 1);
        if (AcceptCount(msg, raw[18], 19 + kL1RecordSize * raw[18], length))
            DecodeL1Records(raw, mapping);
        break;
    default:
        break;
    }
    return 1;
}

int nLogKVOBS::AcceptCount(nDataMsg& msg, int n, int needed, int32_t length)
{
    // The count must fit both the table and the message that carries it.
    count = 0;
    if (n == 0)
        return 0;
    if (n > kMaxSatellites || needed > length) {
        InvalidField(msg, 1, "number of satellites", "value of %d", n);
        return 0;
    }
    count = static_cast<uint8_t>(n);
    return 1;
}

void nLogKVOBS::DecodeL1Records(const unsigned char* raw, bool mapping)
{
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = raw + 19 + kL1RecordSize * i;
        unsigned char* r = records[i];
        r[0] = p[0];
        std::memcpy(r + 1, p + 1, 8);
        std::memcpy(r + 17, p + 9, 8);
        // The short record holds the Doppler as a 4-byte float, the full one as a double.
        putF64(r + 33, nLeF32(p + 17));
        std::memcpy(r + 76, p + 21, 8);
        r[49] = mapping && p[29] == 0 ? 5 : p[29];
        // L2 range, phase and Doppler and both range deviations are absent here; zeros remove the
        // values of an earlier message.
        for (int at : {9, 25, 41, 50, 58})
            putF64(r + at, 0.0);
        std::memset(r + 84, 0, 8);
        r[92] = 1;
    }
}
