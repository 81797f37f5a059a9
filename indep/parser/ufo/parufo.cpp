/*
 * Finds tagged records in a stream of 512-byte blocks and passes them on with the block prefixes
 * removed from their bodies. ReadRecord slides over the stream until the tag matches, ReadBody
 * copies the rest, and Build checks the tag again before the creator table is used. Length and
 * kind stay 0 when no whole record was read.
 */
#include "indep/parser/ufo/parufo.h"

#include <cstring>

#include "indep/parser/ufo/datalogs/ufoalm.h"

std::unique_ptr<VLogBuilderAbstract> VLogParserUFO::CreateBuilder() {
    return std::make_unique<VLogBuilderUFO>();
}

bool VLogParserUFO::ReadBody(char* out, int count) {
    VByteSource& in = Source();
    for (int k = 0; k < count; ++k) {
        // The test runs before every byte, so the body may cross a block boundary at any point: at
        // position 1024 the next byte taken is the one at 1028.
        if (in.Position() % kUfoBlockSize == 0 && !in.Seek(in.Position() + kUfoBlockPrefix))
            return false;
        const int c = in.Get();
        if (c == VByteSource::kEnd)
            return false;
        out[k] = static_cast<char>(c);
    }
    return true;
}

void VLogParserUFO::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    VByteSource& in = Source();
    lastPosition_ = in.Position();
    const int64_t size = in.Size();
    // The tag is looked for one byte further at a time through a window of
    // the last four bytes read, so the data is read once.
    uint32_t window = 0;
    int filled = 0;
    for (int c = in.Get(); c != VByteSource::kEnd; c = in.Get()) {
        window = (window << 8) | static_cast<uint32_t>(c);
        if (++filled < 4)
            continue;
        const int64_t start = in.Position() - 4;
        // A tag starting at 1000 in a source of 1077 bytes has 77 bytes left, one too few. Later
        // starts have fewer still, so the scan ends instead of going on.
        if (AtLimit() || size - start < kUfoRecordSize)
            return;
        if (window != 0x41524543u)  // "AREC"
            continue;
        std::memcpy(record, "AREC", 4);
        if (!ReadBody(record + 4, kUfoRecordSize - 4))
            return;
        lastPosition_ = in.Position();
        *length = kUfoRecordSize;
        *kind = kUfoKind;
        return;
    }
}

const VLogCreator* VLogBuilderUFO::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kUfoLogAlmanac, vCreateUFOAlm},
        {kUfoLogEnd, nullptr},
    };
    return table;
}

std::unique_ptr<VLogData> VLogBuilderUFO::Build(int kind, const char* record, int length) {
    // The length test comes first because memcmp reads four bytes.
    if (kind != kUfoKind || length < 4 || std::memcmp(record, "AREC", 4) != 0)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kUfoLogEnd, kUfoLogAlmanac, kind, record, length);
}
