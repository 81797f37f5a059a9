/*
 * Decodes three fixed-layout binary messages: position, configuration and station. Each decoder
 * first makes sure that the message covers its whole layout, then reads the fields in order
 * through a cursor that ends at that length. The configuration and station decoders share a check
 * of the three sync bytes and the length, and return 0 in every case. The position decoder makes
 * its own check, returns 1, and reads nothing from input that does not start with 0xAA.
 */
#include "classlib/log/posstat/nlogzeiss.h"

#include <cstring>

#include "classlib/log/nbinhdr.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

// Checks the header and that the message holds the whole layout.
bool acceptZeiss(nData& decoder, nDataMsg& msg, const unsigned char* raw, int length)
{
    // Byte by byte: a text line may be shorter than a header.
    if (raw[0] != 0xAA || raw[1] != 0x44 || raw[2] != 0x11) {
        decoder.InvalidField(msg, 1, "Header", "sync");
        return false;
    }
    NBinaryLogHeader header;
    header.Parse(raw);
    if (header.length < length) {
        decoder.NotEnoughFields(msg);
        return false;
    }
    return true;
}

}  // namespace

int nLogZPOS::Decode(nDataMsg& msg, const unsigned char* raw)
{
    msg.Clear();
    SetStatus(N_DECODED);
    RunGuarded(msg, [&] {
        if (raw[0] == 0xAA) {
            if (nBinaryBodyEnd(raw) < kLength) {
                NotEnoughFields(msg);
                return;
            }
            nBodyCursor c(raw, 12, kLength);
            const int week = c.I32();
            SetLogTime(msg, week, c.F64(), 3);
            const double x = c.F64(), y = c.F64(), z = c.F64();
            position.SetPosition(x, y, z, CART);
            const double sx = c.F32(), sy = c.F32(), sz = c.F32();
            position.SetStdDev(sx, sy, sz, CART);
            nSolnSt::Set(msg, c.U16(), 12);
            nSelfTst::Set(c.U32());
            for (int i = 0; i < 3; ++i)
                values[i] = c.I32();
            values[3] = c.U16();
        }
        // Tests the solution status now held, so the status must be set before this point.
        if (SolutionComputed())
            CheckGeographic(msg, 4, -550, 1200, 63);
    });
    return 1;
}

int NLogZCFG::Decode(nDataMsg& msg, const unsigned char* raw)
{
    RunGuarded(msg, [&] {
        if (!acceptZeiss(*this, msg, raw, kLength))
            return;
        // The fields take 5 + 4 + 15 + 10 + 64 + 160 = 258 bytes; the other 12 of the 270 are the
        // header.
        nBodyCursor c(raw, NBinaryLogHeader::kSize, kLength);
        texts[0] = c.Text(kShortText);
        values[0] = c.U16();
        values[1] = c.U16();
        for (int i = 1; i <= 3; ++i)
            texts[i] = c.Text(kShortText);
        for (int i = 2; i < 7; ++i)
            values[i] = c.U16();
        // These 64 bytes are not stored, but have to be stepped over to reach the two long texts.
        c.Skip(kSkipped);
        texts[4] = c.Text(kLongText);
        texts[5] = c.Text(kLongText);
    });
    return 0;
}

float NLogZSTN::AntennaHeight() const
{
    float h;
    // Copies the bit pattern instead of converting the number: 0x3FC00000 gives 1.5.
    std::memcpy(&h, &antennaHeightBits, sizeof h);
    return h;
}

int NLogZSTN::Decode(nDataMsg& msg, const unsigned char* raw)
{
    RunGuarded(msg, [&] {
        if (!acceptZeiss(*this, msg, raw, kLength))
            return;
        nBodyCursor c(raw, NBinaryLogHeader::kSize, kLength);
        const int week = c.I32();
        nSetLogTime(*this, msg, week, c.F64(), 3);
        antennaHeightBits = c.U32();
        stationName = c.Text(kNameWidth);
        description = c.Text(kDescriptionWidth);
    });
    return 0;
}
