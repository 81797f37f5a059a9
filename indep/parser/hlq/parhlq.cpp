/*
 * Recognises an HLQ file by its header and frames its single almanac block. ReadRecord works out
 * the header form from the start of the file, jumps to the block that belongs to that form and
 * reads it whole; the builder makes the log object from it.
 */
#include "indep/parser/hlq/parhlq.h"

#include "indep/parser/hlq/datalogs/hlqalm.h"
#include "classlib/base/bytefield.h"

int iHlqHeaderForm(const unsigned char* first, int count, bool requireLead) {
    // This form needs only 8 bytes, so it is tested before the size. Its marker is little-endian,
    // unlike the records.
    if (count >= 8 && first[0] == 0 && first[1] == 0 && first[2] == 0 && first[3] == 0 &&
        bytefield::GetLE<uint32_t>(first + 4) == 2300)
        return 2;
    if (count < kHlqHeaderSize)
        return 0;
    // A header of zeros would match its own checksum of 0, which this test prevents.
    if (requireLead && first[0] == 0 && first[1] == 0 && first[2] == 0 && first[3] == 0)
        return 0;
    uint16_t sum = 0;
    // Adds the 39 words in bytes 0-77 modulo 65536; the expected sum stands in bytes 78-79.
    for (int k = 0; k < 39; ++k)
        sum = static_cast<uint16_t>(sum + bytefield::GetBE<uint16_t>(first + 2 * k));
    return sum == bytefield::GetBE<uint16_t>(first + 78) ? 1 : 0;
}

int64_t lHlqBlockOffset(int form) {
    return form == 2 ? 186 : 156;
}

int VLogParserHLQ::HeaderForm(bool requireLead) {
    VByteSource& in = Source();
    const int64_t here = in.Position();
    unsigned char first[kHlqHeaderSize];
    int count = 0;
    // If the seek fails, count stays 0 and the form comes out as 0.
    if (in.Seek(0))
        count = in.Read(reinterpret_cast<char*>(first), kHlqHeaderSize);
    in.Seek(here);
    return iHlqHeaderForm(first, count, requireLead);
}

std::unique_ptr<VLogBuilderAbstract> VLogParserHLQ::CreateBuilder() {
    return std::make_unique<VLogBuilderHLQ>();
}

void VLogParserHLQ::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    const int form = HeaderForm(true);
    if (form == 0)
        return;
    VByteSource& in = Source();
    const int64_t block = lHlqBlockOffset(form);
    // After the block at 156 is read the position is 2396, so a second call stops here with length
    // 0. An unknown size of -1 stops here too.
    if (in.Position() > block || in.Size() - block < kHlqBlockSize)
        return;
    if (!in.Seek(block) || in.Read(record, kHlqBlockSize) != kHlqBlockSize)
        return;
    lastPosition_ = in.Position();
    *length = kHlqBlockSize;
    *kind = kHlqKind;
}

const VLogCreator* VLogBuilderHLQ::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kHlqLogAlmanac, vCreateHLQAlm},
        {kHlqLogEnd, nullptr},
    };
    return table;
}

std::unique_ptr<VLogData> VLogBuilderHLQ::Build(int kind, const char* record, int length) {
    if (kind != kHlqKind)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kHlqLogEnd, kHlqLogAlmanac, kind, record, length);
}
