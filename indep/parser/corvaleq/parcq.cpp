/*
 * Cuts almanac logs out of a byte stream and turns each into a log object. ReadRecord scans for a
 * byte that can open a record and lets FrameText or FrameBinary collect the rest, which yields a
 * kind and a length. Build then looks at the record's name or identifier and creates the object,
 * or returns null for a log of another type. Framing does not check the CRC; the log object does.
 */
#include "indep/parser/corvaleq/parcq.h"

#include <cstring>
#include <string_view>

#include "indep/parser/corvaleq/datalogs/cqalm.h"
#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

using bytefield::GetLE;

std::unique_ptr<VLogBuilderAbstract> VLogParserCorvaleQ::CreateBuilder() {
    return std::make_unique<VLogBuilderCorvaleQ>();
}

void VLogParserCorvaleQ::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    static constexpr char kStarts[] = {'#', static_cast<char>(oemframe::kSync0)};
    ScanToRecord(std::string_view(kStarts, sizeof kStarts),
                 [&](int c) {
                     if (!(c == '#' ? FrameText(length, record) : FrameBinary(length, record)))
                         return false;
                     *kind = c == '#' ? kCorvaleQKindText : kCorvaleQKindBinary;
                     return true;
                 });
}

bool VLogParserCorvaleQ::FrameText(int* length, char* record) {
    VByteSource& in = Source();
    if (in.Get() != 'A' || in.Get() != 'L')
        return false;
    // These three bytes are already taken from the stream, so they are written back by hand and
    // counted in the length.
    std::memcpy(record, "#AL", 3);
    *length = ReadRestOfLine(record, 3, kLogRecordBuffer - 1) + 3;
    return true;
}

bool VLogParserCorvaleQ::FrameBinary(int* length, char* record) {
    VByteSource& in = Source();
    if (in.Get() != oemframe::kSync1 || in.Get() != oemframe::kOem4Sync2)
        return false;
    record[0] = static_cast<char>(oemframe::kSync0);
    record[1] = static_cast<char>(oemframe::kSync1);
    record[2] = static_cast<char>(oemframe::kOem4Sync2);
    // With the three sync bytes this makes 25, enough to read the identifier and the lengths
    // before the size of the record is known.
    if (in.Read(record + 3, 22) != 22)
        return false;
    const int header = oemframe::Oem4HeaderLength(record);
    const uint16_t id = GetLE<uint16_t>(record + 4);
    const int body = oemframe::Oem4BodyLength(record);
    if (id != kCorvaleQGpsAlmanacId && id != kCorvaleQGlonassAlmanacId)
        return false;
    // Both lengths come from the stream, so they are bounded before the second read relies on
    // them.
    if (header < kCorvaleQMinHeader || body >= kLogRecordSize || header + body > kLogRecordSize)
        return false;
    // The CRC behind the body is framed too, so that the log can be checked.
    const int total = oemframe::Oem4Length(record);
    // A header of 28, a body of 228 (two GPS entries) and a CRC of 4 make 260 bytes, of which 235
    // are read here.
    if (in.Read(record + 25, total - 25) != total - 25)
        return false;
    *length = total;
    return true;
}

const VLogCreator* VLogBuilderCorvaleQ::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kCorvaleQLogAlmanac, vCreateCorvaleQAlm},
        {kCorvaleQLogEnd, nullptr},
    };
    return table;
}

std::unique_ptr<VLogData> VLogBuilderCorvaleQ::Build(int kind, const char* record, int length) {
    bool almanac = false;
    // FrameText accepts any line that starts with "#AL", so other such logs are sorted out here.
    if (kind == kCorvaleQKindText)
        almanac = length >= 9 && std::strncmp(record, "#ALMANACA", 9) == 0;
    else if (kind == kCorvaleQKindBinary && length >= 10) {
        const uint16_t id = GetLE<uint16_t>(record + 4);
        almanac = id == kCorvaleQGpsAlmanacId || id == kCorvaleQGlonassAlmanacId;
    }
    if (!almanac)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kCorvaleQLogEnd, kCorvaleQLogAlmanac, kind, record, length);
}
