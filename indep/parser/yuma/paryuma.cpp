#include "indep/parser/yuma/paryuma.h"

#include <cstring>
#include <string>
#include <string_view>

#include "indep/parser/yuma/datalogs/yumalm.h"

namespace {
constexpr size_t kMaxLine = 1023;
}

std::unique_ptr<VLogBuilderAbstract> VLogParserYuma::CreateBuilder() {
    return std::make_unique<VLogBuilderYuma>();
}

bool VLogParserYuma::ReadLine(std::string& line) {
    // The rest of a longer line is read as the next line.
    return Source().GetLine(line, kMaxLine);
}

void VLogParserYuma::ReadRecord(int* length, char* record, int* kind) {
    *length = 0;
    *kind = 0;
    std::string& line = line_;
    std::string& text = text_;
    text.clear();
    bool inside = false;
    while (ReadLine(line)) {
        const int64_t p = Source().Position();
        if (AtLimit())
            return;
        // The line as text (up to a NUL), in upper case.
        line.resize(std::strlen(line.c_str()));
        for (char& c : line)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        const std::string& upper = line;
        if (inside) {
            text.append(upper).push_back(' ');
            if (text.size() + 1 >= kLogRecordSize)
                return;  // no record can be this long: the rest is not read
            if (upper.find("WEEK:") != std::string::npos) {
                std::memcpy(record, text.c_str(), text.size() + 1);
                *length = static_cast<int>(text.size() + 1);
                *kind = kYumaKind;
                return;
            }
            continue;
        }
        if (p == lastPosition_)
            return;
        lastPosition_ = p;
        if (upper.find("ALMANAC FOR") != std::string::npos) {
            inside = true;
            text.assign(upper).push_back(' ');
        }
    }
    if (inside) {
        // A record the file cuts short is handed on as it is, so that it
        // fails as damaged rather than vanishing with the end of the data.
        std::memcpy(record, text.c_str(), text.size() + 1);
        *length = static_cast<int>(text.size() + 1);
        *kind = kYumaKind;
    }
}

const VLogCreator* VLogBuilderYuma::GetCreatorTable() {
    static const VLogCreator table[] = {
        {kYumaLogAlmanac, vCreateYumaGPSAlm},
        {kYumaLogEnd, nullptr},
    };
    return table;
}

std::unique_ptr<VLogData> VLogBuilderYuma::Build(int kind, const char* record, int length) {
    const std::string_view text(record, static_cast<size_t>(length > 0 ? length - 1 : 0));
    const bool almanac = kind == kYumaKind && text.find("ALMANAC FOR") != std::string_view::npos &&
                         text.find("GLO") == std::string_view::npos;
    if (!almanac)
        return nullptr;
    return CreateFromTable(GetCreatorTable(), kYumaLogEnd, kYumaLogAlmanac, kind, record, length);
}
