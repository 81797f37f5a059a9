/*
 * Decodes three data logger logs along one path: the header first, then, if there is a body, a
 * binary or an ASCII branch inside RunGuarded. Both branches fill the same members and pass the
 * status word to the reporters of the log's base class. Problems are reported through the message
 * object, and each Decode returns 1 even when the body is cut short. The fields carry no tags, so
 * the order of the reads is the log layout and must not be changed.
 */
#include "classlib/log/posstat/nloglogger.h"

#include "classlib/log/oem4hdr/noem4fields.h"
#include "classlib/log/posstat/nbodycursor.h"

namespace {

// Row i belongs to bit i of the status word, so rows cannot be reordered or left out. A word of
// 0x05 hands a 1 to the reporters of rows 0 and 2 and a 0 to the other four.
constexpr NFileStatus::Texts kFileTexts[6] = {
    {2, "file-access error", 1, "file-access OK"},
    {1, "rangea/b and/or rangecmpa/b logs absent", 1, "rangea/b and/or rangecmpa/b logs present"},
    {1, "rawephema/b logs absent", 1, "rawephema/b logs present"},
    {1, "almanaca/b logs absent", 1, "almanaca/b logs present"},
    {1, "ionutca/b logs absent", 1, "ionutca/b logs present"},
    {1, "bestposa/b and/or rtkposa/b logs absent", 1, "bestposa/b and/or rtkposa/b logs present"},
};

constexpr NSiteStatus::Texts kSiteTexts[3] = {
    {3, "no logs", 1, "logs recieved"},
    {2, "truncated", 1, "not truncated"},
    {2, "truncated", 1, "not truncated"},
};

constexpr NGroupStatus::Texts kGroupTexts[5] = {
    {1, "position average disabled", 1, "position average enabled"},
    {1, "position fix disabled", 1, "position fix enabled"},
    {1, "survey type static", 1, "survey type kinematic"},
    {1, "DGPSTxId disabled", 1, "DGPSTxId configured"},
    {1, "satlimit filter not set", 1, "satlimit filter set"},
};

// Sets t from a GPS week and seconds; a refused time is reported and the
// decode goes on with t unchanged.
void setTime(nData& decoder, nDataMsg& msg, nTime& t, int week, double seconds, int field,
             const char* name)
{
    // Catching here, once per time, lets the second time of a log still be set when the first is
    // refused. The message goes through "%s" so that a percent sign in it is not taken as a
    // format.
    try {
        t.SetGPSTime(week, seconds);
    } catch (const nTimeSetExcept& e) {
        decoder.InvalidField(msg, field, name, "%s", e.Message().c_str());
    }
}

// Binary times carry milliseconds of week: kept to the millisecond, as the
// ASCII form writes them.
double weekSeconds(uint32_t milliseconds)
{
    // For example, 345600250 milliseconds become 345600.25 seconds, the unit in which the ASCII
    // branches read their times.
    return milliseconds * 0.001;
}

}  // namespace

NFileStatus::NFileStatus() : NStatusWord<6>(kFileTexts) {}
NSiteStatus::NSiteStatus() : NStatusWord<3>(kSiteTexts) {}
NGroupStatus::NGroupStatus() : NStatusWord<5>(kGroupTexts) {}

int NLogFILEHDR::Decode(nDataMsg& msg, const unsigned char* raw)
{
    // The header decoder's result both tells whether a body follows and gives the ASCII branches
    // the place where their fields start.
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return 1;
    RunGuarded(msg, [&] {
        int weeks[2];
        double seconds[2];
        // 0xAA is the first sync byte of a binary OEM4 log; an ASCII log begins with a printable
        // character instead.
        if (raw[0] == 0xAA) {
            // The binary body follows the 28-byte header, and the cursor is bounded by the end of
            // the body.
            nBodyCursor c(raw, 28, nBinaryBodyEnd(raw));
            const std::string text = c.Text(12);
            // Declarators are evaluated left to right, so two reads in one statement keep the
            // layout order. As arguments of a single call they would not, since that order is
            // unspecified.
            const int size = c.I32(), b = c.I32();
            weeks[0] = c.I32();
            weeks[1] = c.I32();
            seconds[0] = weekSeconds(c.U32());
            seconds[1] = weekSeconds(c.U32());
            const int vc = c.I32();
            const double vd = c.F64();
            const int ve = c.I32(), vf = c.I32();
            const uint32_t status = c.U32();
            int values[11];
            for (int& v : values)
                v = c.I32();
            // One test after the last read covers all the reads above. Nothing has been stored in
            // the members yet, so a short binary log leaves the body's values and the status
            // reporters as they were.
            if (c.Short()) {
                NotEnoughFields(msg);
                return;
            }
            fileText = text;
            fileSize = size;
            valueB = b;
            valueC = vc;
            valueD = vd;
            valueE = ve;
            valueF = vf;
            NFileStatus::Update(msg, status);
            for (int i = 0; i < 11; ++i)
                fileValues[i] = values[i];
        } else {
            NOem4Fields f(raw, body);
            try {
                // Unlike the binary branch, this one stores each field as it is read. If the text
                // runs out, the fields before that point keep their new values and the rest keep
                // their old ones.
                fileText = f.Quoted().Chars();
                fileSize = f.Long();
                valueB = f.Long();
                weeks[0] = f.Long();
                weeks[1] = f.Long();
                seconds[0] = f.Double();
                seconds[1] = f.Double();
                valueC = f.Long();
                valueD = f.Long();
                valueE = f.Long();
                valueF = f.Long();
                NFileStatus::Update(msg, f.Hex());
                for (int& v : fileValues)
                    v = f.Long();
            } catch (const NXSearchString&) {
                NotEnoughFields(msg);
                // This leaves only the lambda: the two times are skipped, since their weeks and
                // seconds may not have been read, and Decode still returns 1.
                return;
            }
        }
        // Both branches meet here with weeks and seconds in the same units. The numbers 7 and 8
        // only name the field in a report.
        setTime(*this, msg, firstTime, weeks[0], seconds[0], 7, "first time");
        setTime(*this, msg, secondTime, weeks[1], seconds[1], 8, "second time");
    });
    return 1;
}

int NLogSITEDEF::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return 1;
    // Works like the FILEHDR body: binary fields go through locals and are stored once the length
    // is known to suffice, while ASCII fields are stored one by one. The start and end times are
    // set last in both cases.
    RunGuarded(msg, [&] {
        int weeks[2];
        double seconds[2];
        if (raw[0] == 0xAA) {
            nBodyCursor c(raw, 28, nBinaryBodyEnd(raw));
            const int next = c.I32();
            const std::string id = c.Text(8), name = c.Text(32);
            const int value = c.I32();
            const float height = c.F32();
            const std::string model = c.Text(16);
            weeks[0] = c.I32();
            weeks[1] = c.I32();
            seconds[0] = weekSeconds(c.U32());
            seconds[1] = weekSeconds(c.U32());
            const uint32_t status = c.U32();
            const int last = c.I32();
            if (c.Short()) {
                NotEnoughFields(msg);
                return;
            }
            nextSitePosition = next;
            siteId = id;
            siteName = name;
            siteValue = value;
            antennaHeight = height;
            antennaModel = model;
            NSiteStatus::Update(msg, status);
            lastSiteValue = last;
        } else {
            NOem4Fields f(raw, body);
            try {
                nextSitePosition = f.Long();
                siteId = f.Quoted().Chars();
                siteName = f.Quoted().Chars();
                siteValue = f.Long();
                // Narrowed to float because the binary form carries the height as a 4-byte float
                // and both share one member.
                antennaHeight = static_cast<float>(f.Double());
                antennaModel = f.Quoted().Chars();
                weeks[0] = f.Long();
                weeks[1] = f.Long();
                seconds[0] = f.Double();
                seconds[1] = f.Double();
                NSiteStatus::Update(msg, f.Hex());
                lastSiteValue = f.Long();
            } catch (const NXSearchString&) {
                NotEnoughFields(msg);
                return;
            }
        }
        setTime(*this, msg, startTime, weeks[0], seconds[0], 10, "start time");
        setTime(*this, msg, endTime, weeks[1], seconds[1], 11, "end time");
    });
    return 1;
}

int NLogGROUPDEF::Decode(nDataMsg& msg, const unsigned char* raw)
{
    const int body = NOem4Hdr::Decode(msg, raw);
    if (!HasBody(body))
        return 1;
    RunGuarded(msg, [&] {
        if (raw[0] == 0xAA)
            DecodeBinary(msg, raw);
        else
            DecodeAscii(msg, raw, body);
    });
    return 1;
}

void NLogGROUPDEF::DecodeBinary(nDataMsg& msg, const unsigned char* raw)
{
    const int end = nBinaryBodyEnd(raw);
    nBodyCursor c(raw, 28, end);
    // The fixed fields read below take 168 bytes, from the group name to the entry count, and 28 +
    // 168 = 196. Testing this before the first read lets the fields go straight into the members
    // without a later Short() check. Any change to the fixed fields must change kFixedEnd with it.
    if (end < kFixedEnd) {
        NotEnoughFields(msg);
        return;
    }
    groupName = c.Text(12);
    groupText2 = c.Text(8);
    antennaNumber = c.Text(16);
    antennaModel = c.Text(16);
    antennaHeight = c.F32();
    elevationCutoff = c.F32();
    minimumSatellites = c.I32();
    NGroupStatus::Update(msg, c.U32());
    groupValue1 = c.I32();
    for (double& r : positionReals)
        r = c.F64();
    groupText3 = c.Text(8);
    siteName = c.Text(32);
    groupValue2 = c.I32();
    // These 5 bytes, the single byte and the 2-byte integer after them make 8, so the next 4-byte
    // field stays aligned.
    groupText4 = c.Text(5);
    groupByte = c.U8();
    groupShort = c.I16();
    groupValue3 = c.I32();
    groupReal = c.F64();
    groupValue4 = c.I32();
    const int announced = c.I32();

    // The count comes from the log while entries has room for kMaxEntries, so the held count, not
    // the announced one, must drive the loop.
    int n = HeldCount(msg, announced, kMaxEntries, 23, "# logs");
    // An entry takes 24 bytes: five 4-byte fields, one 2-byte field and two single bytes. A body
    // ending at offset 250 leaves 54 bytes after the fixed part, which is 2 whole entries; if 3
    // were held, the shortage is reported and 2 are decoded.
    const int present = (end - c.Position()) / 24;
    if (n > present) {
        NotEnoughFields(msg);
        n = present;
    }
    entryCount = n;
    // Entries from n onwards are not cleared and may hold values of an earlier decode, so readers
    // must stop at entryCount.
    for (int i = 0; i < n; ++i) {
        Entry& e = entries[i];
        e.log = c.U32();
        e.trigger = c.U32();
        e.period = c.F32();
        e.port = c.U32();
        e.real = c.F32();
        e.value = c.I16();
        e.bytes[0] = c.U8();
        e.bytes[1] = c.U8();
    }
}

void NLogGROUPDEF::DecodeAscii(nDataMsg& msg, const unsigned char* raw, int body)
{
    NOem4Fields f(raw, body);
    // The length of the text is not checked beforehand; running out of fields shows as the
    // exception caught below. Whatever was read before it stays in the members.
    try {
        groupName = f.Quoted().Chars();
        groupText2 = f.Quoted().Chars();
        antennaNumber = f.Quoted().Chars();
        antennaModel = f.Quoted().Chars();
        antennaHeight = static_cast<float>(f.Double());
        elevationCutoff = static_cast<float>(f.Double());
        minimumSatellites = f.Long();
        NGroupStatus::Update(msg, f.Hex());
        groupValue1 = f.Long();
        for (double& r : positionReals)
            r = f.Double();
        groupText3 = f.Quoted().Chars();
        siteName = f.Quoted().Chars();
        groupValue2 = f.Long();
        groupText4 = f.Quoted().Chars();
        groupByte = static_cast<uint8_t>(f.Long());
        groupShort = static_cast<int16_t>(f.Long());
        groupValue3 = f.Long();
        groupReal = f.Double();
        groupValue4 = f.Long();
        const int n = HeldCount(msg, f.Long(), kMaxEntries, 23, "# logs");
        entryCount = n;
        for (int i = 0; i < n; ++i) {
            Entry& e = entries[i];
            e.log = static_cast<uint32_t>(f.Long());
            e.trigger = static_cast<uint32_t>(f.Long());
            e.period = static_cast<float>(f.Double());
            e.port = static_cast<uint32_t>(f.Long());
            e.real = static_cast<float>(f.Double());
            e.value = static_cast<int16_t>(f.Long());
            e.bytes[0] = static_cast<uint8_t>(f.Long());
            e.bytes[1] = static_cast<uint8_t>(f.Long());
        }
    } catch (const NXSearchString&) {
        NotEnoughFields(msg);
    }
}
