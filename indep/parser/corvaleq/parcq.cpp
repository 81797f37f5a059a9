#include "indep/parser/corvaleq/parcq.h"

#include <cstring>

#include "indep/parser/corvaleq/datalogs/cqalm.h"
#include "indep/strutil/bytefield.h"

using bytefield::GetLE;

std::unique_ptr<VLogBuilderAbstract> VLogParserCorvaleQ::CreateBuilder() {
    return std::make_unique<VLogBuilderCorvaleQ>();
}

void VLogParserCorvaleQ::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    VByteSource& in = Source();
    for (int c = in.Get(); c != VByteSource::kEnd; c = in.Get()) {
        const int64_t p = in.Position();
        if (AtLimit())
            return;
        if (c != '#' && c != 0xAA)
            continue;
        if (p == lastPosition_)
            return;
        lastPosition_ = p;
        if (c == '#' ? FrameText(length, record) : FrameBinary(length, record)) {
            *kind = c == '#' ? kCorvaleQKindText : kCorvaleQKindBinary;
            return;
        }
        in.Seek(lastPosition_);
    }
}

bool VLogParserCorvaleQ::FrameText(int* length, char* record) {
    VByteSource& in = Source();
    if (in.Get() != 'A' || in.Get() != 'L')
        return false;
    std::memcpy(record, "#AL", 3);
    int n = 3;
    int taken = 0;
    for (int b = in.Get(); b != VByteSource::kEnd; b = in.Get()) {
        ++taken;
        if (b == '\n')
            break;
        record[n++] = static_cast<char>(b);
        if (n == kLogRecordBuffer - 1)
            break;
    }
    record[n] = '\0';
    *length = taken + 3;
    return true;
}

bool VLogParserCorvaleQ::FrameBinary(int* length, char* record) {
    VByteSource& in = Source();
    if (in.Get() != 0x44 || in.Get() != 0x12)
        return false;
    record[0] = static_cast<char>(0xAA);
    record[1] = 0x44;
    record[2] = 0x12;
    if (in.Read(record + 3, 22) != 22)
        return false;
    const int header = static_cast<unsigned char>(record[3]);
    const uint16_t id = GetLE<uint16_t>(record + 4);
    const int body = GetLE<uint16_t>(record + 8);
    if (id != kCorvaleQGpsAlmanacId && id != kCorvaleQGlonassAlmanacId)
        return false;
    if (header < kCorvaleQMinHeader || body >= kLogRecordSize || header + body > kLogRecordSize)
        return false;
    // The CRC behind the body is framed too, so that the log can be checked.
    const int total = header + body + kCorvaleQCrcSize;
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
