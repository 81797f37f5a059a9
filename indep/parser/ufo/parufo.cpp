#include "indep/parser/ufo/parufo.h"

#include <cstring>

#include "indep/parser/ufo/datalogs/ufoalm.h"

std::unique_ptr<VLogBuilderAbstract> VLogParserUFO::CreateBuilder() {
    return std::make_unique<VLogBuilderUFO>();
}

bool VLogParserUFO::ReadBody(char* out, int count) {
    VByteSource& in = Source();
    for (int k = 0; k < count; ++k) {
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
    for (;;) {
        if (AtLimit() || !in.Seek(lastPosition_) || in.Remaining() < kUfoRecordSize)
            return;
        if (in.Read(record, 4) != 4)
            return;
        if (std::memcmp(record, "AREC", 4) == 0) {
            if (!ReadBody(record + 4, kUfoRecordSize - 4))
                return;
            lastPosition_ = in.Position();
            *length = kUfoRecordSize;
            *kind = kUfoKind;
            return;
        }
        ++lastPosition_;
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
    if (kind != kUfoKind || length < 4 || std::memcmp(record, "AREC", 4) != 0)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kUfoLogEnd, kUfoLogAlmanac, kind, record, length);
}
