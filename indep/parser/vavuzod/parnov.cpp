/*
 * Cuts a byte stream into text lines and binary messages and sorts them by log type. ReadRecord
 * looks for either start byte and lets FrameBinary complete the binary form; Build then classifies
 * the record and goes through the creator table to the matching constructor. Checksums are not
 * tested at this stage but in those constructors, so a framed record may still turn out damaged.
 */
#include "indep/parser/vavuzod/parnov.h"

#include <cstring>
#include <string_view>

#include "indep/parser/vavuzod/datalogs/novalm.h"
#include "indep/parser/vavuzod/datalogs/novras.h"
#include "classlib/base/bytefield.h"
#include "classlib/base/oemframe.h"

std::unique_ptr<VLogBuilderAbstract> VLogParserVavUzod::CreateBuilder() {
    return std::make_unique<VLogBuilderVavUzod>();
}

void VLogParserVavUzod::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    static constexpr char kStarts[] = {'$', static_cast<char>(oemframe::kSync0)};
    ScanToRecord(std::string_view(kStarts, sizeof kStarts),
                 [&](int c) {
                     // False from this callback means that the start byte did not open a usable
                     // message. A text line is accepted whatever it holds, and Classify sorts out
                     // the unknown ones.
                     if (c != '$') {
                         if (!FrameBinary(length, record))
                             return false;
                         *kind = kVavUzodKindBinary;
                         return true;
                     }
                     // The rest of the line, without its line feed.
                     record[0] = '$';
                     *length = ReadRestOfLine(record, 1, kLogRecordSize - 3) + 1;
                     *kind = kVavUzodKindText;
                     return true;
                 });
}

bool VLogParserVavUzod::FrameBinary(int* length, char* record) {
    VByteSource& in = Source();
    record[0] = static_cast<char>(oemframe::kSync0);
    if (in.Get() != oemframe::kSync1 || in.Get() != oemframe::kOem3Sync2)
        return false;
    // The sync bytes belong in the record because the checksum covers them and the field offsets
    // count from the first of them.
    record[1] = static_cast<char>(oemframe::kSync1);
    record[2] = static_cast<char>(oemframe::kOem3Sync2);
    if (in.Read(record + oemframe::kSyncSize, kVavUzodHeaderSize - oemframe::kSyncSize) !=
        kVavUzodHeaderSize - oemframe::kSyncSize)
        return false;
    // Taken as unsigned, a length with its top bit set becomes huge and fails the upper limit,
    // while the lower limit keeps the body size below from going negative.
    const auto messageLength = static_cast<uint32_t>(oemframe::Oem3Length(record));
    if (messageLength < kVavUzodHeaderSize || messageLength >= kLogRecordSize)
        return false;
    const int body = static_cast<int>(messageLength) - kVavUzodHeaderSize;
    // The length is stored only after the whole body has been read, so a message cut short leaves
    // it at 0.
    if (in.Read(record + kVavUzodHeaderSize, body) != body)
        return false;
    *length = static_cast<int>(messageLength);
    return true;
}

const VLogCreator* VLogBuilderVavUzod::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kVavUzodLogAlmanac, vCreateVavUzodAlm},
        {kVavUzodLogRawAlmanac, vCreateVavUzodRas},
        {kVavUzodLogEnd, nullptr},
    };
    return table;
}

int VLogBuilderVavUzod::Classify(int kind, const char* record, int length) {
    if (kind == kVavUzodKindText) {
        // Three letters after the "$" decide, so "$ALMX," is classed as an almanac too;
        // DecodeText, which insists on "$ALMA,", turns it down later.
        if (std::strncmp(record + 1, "ALM", 3) == 0)
            return kVavUzodLogAlmanac;
        if (std::strncmp(record + 1, "RAS", 3) == 0)
            return kVavUzodLogRawAlmanac;
        return kVavUzodLogUnknown;
    }
    // The header must be complete before the message number at offset 4 is read.
    if ((kind == kVavUzodKindBinary || kind == kVavUzodKindBinaryAlt) && length >= kVavUzodHeaderSize) {
        switch (bytefield::GetLE<uint32_t>(record + 4)) {
        case 18: return kVavUzodLogAlmanac;
        case 33: return kVavUzodLogMessage33;
        case 66: return kVavUzodLogRawAlmanac;
        case 65: return kVavUzodLogMessage65;
        default: return kVavUzodLogUnknown;
        }
    }
    return kVavUzodLogUnknown;
}

std::unique_ptr<VLogData> VLogBuilderVavUzod::Build(int kind, const char* record, int length) {
    const int type = Classify(kind, record, length);
    // An unknown type gives a null result without an exception, unlike a known log that is
    // damaged, whose constructor throws.
    if (type == kVavUzodLogUnknown)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kVavUzodLogEnd, type, kind, record, length);
}
