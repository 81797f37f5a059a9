/*
 * Finds almanac messages by looking for the bytes 01 4C B3 and a length, and copies frame bytes
 * and body into the record as they came. Build then picks the creator from the table, and the
 * log's constructor checks the size.
 */
#include "indep/parser/pellion/parpel.h"

#include "indep/parser/pellion/datalogs/pelalm.h"

std::unique_ptr<VLogBuilderAbstract> VLogParserPellion::CreateBuilder() {
    return std::make_unique<VLogBuilderPellion>();
}

void VLogParserPellion::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    VByteSource& in = Source();
    for (int c = in.Get(); c != VByteSource::kEnd; c = in.Get()) {
        const int64_t p = in.Position();
        // Only the start byte has to lie short of the limit; the body may run past it.
        if (AtLimit())
            return;
        if (c != kPellionStart)
            continue;
        if (p == lastPosition_)
            return;
        lastPosition_ = p;
        if (in.Get() != kPellionAlmanacId) {
            in.Seek(lastPosition_);
            continue;
        }
        if (in.Get() != kPellionAlmanacIdComplement)
            continue;  // scanning goes on after this byte
        // A length of 79 gives a record of 83 bytes. 200 counts as 0 and gives 4 bytes, which the
        // almanac constructor refuses as damaged.
        const int lengthByte = in.Get();
        if (lengthByte == VByteSource::kEnd)
            return;
        // A length of 128 or more is negative as the signed byte it is sent as.
        const int rest = lengthByte < 128 ? lengthByte : 0;
        record[0] = static_cast<char>(kPellionStart);
        record[1] = static_cast<char>(kPellionAlmanacId);
        record[2] = static_cast<char>(kPellionAlmanacIdComplement);
        record[3] = static_cast<char>(lengthByte);
        if (in.Read(record + 4, rest) != rest)
            return;  // cut off by the end of the file
        *length = rest + 4;
        *kind = kPellionKind;
        return;
    }
}

const VLogCreator* VLogBuilderPellion::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kPellionLogAlmanac, vCreatePellionAlm},
        {kPellionLogEnd, nullptr},
    };
    return table;
}

std::unique_ptr<VLogData> VLogBuilderPellion::Build(int kind, const char* record, int length) {
    if (kind != kPellionKind)
        return nullptr;
    // Framing lets only the almanac identifier through, so the type is fixed without a look at the
    // record.
    return CreateFromTable(GetCreatorTable(), kPellionLogEnd, kPellionLogAlmanac, kind, record, length);
}
