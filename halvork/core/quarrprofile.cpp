#include "halvork/core/quarrprofile.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <system_error>

#include "classlib/base/numparse.h"

namespace halvork {
namespace {

std::filesystem::path PathOf(const WideString& name) { return std::filesystem::path(name); }

// A line break inside a name or value would start a line of its own (a
// forged key or section), so it is stored as a blank.
std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

// The C library's string-to-long reading of a 32-bit long: leading blanks
// and a sign, up to the first other character; no number reads as 0, and a
// number beyond the range as its nearest end.
int32_t LeadingLong(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    const char* digits = p + (*p == '-' || *p == '+');
    if (*digits < '0' || *digits > '9')
        return 0;
    long value = 0;
    if (pScanInt(p, p + std::char_traits<char>::length(p), value))
        return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return negative ? INT32_MIN : INT32_MAX;
}

double LeadingDouble(const std::string& text) {
    double value = 0.0;
    return pScanDouble(text.data(), text.data() + text.size(), value) ? value : 0.0;
}

}  // namespace

CQuarrProfile::CQuarrProfile(const char16_t* fileName) : fileName_(WideOrEmpty(fileName)) {
    if (!fileName_.empty())
        loaded_ = buffer_.LoadFile(PathOf(fileName_));
}

CQuarrProfile::~CQuarrProfile() { WriteBack(); }

CQuarrProfile::CQuarrProfile(const CQuarrProfile& other) = default;

CQuarrProfile& CQuarrProfile::operator=(const CQuarrProfile& other) {
    if (this != &other) {
        fileName_ = other.fileName_;
        sectionName_ = other.sectionName_;
        fieldName_ = other.fieldName_;
        header_ = other.header_;
        key_ = other.key_;
        buffer_ = other.buffer_;
        loaded_ = other.loaded_;
        changed_ = other.changed_;
        place_ = other.place_;
    }
    return *this;
}

int CQuarrProfile::CloseProfile() {
    WriteBack();
    return 0;
}

bool CQuarrProfile::LoadFailed() const {
    return loaded_ == CBufferManagement::LoadResult::Unreadable || loaded_ == CBufferManagement::LoadResult::CutAtZero;
}

// Only a changed text, or the first write of a missing file, reaches the
// disk, and never over a file that could not be read whole: an unchanged
// profile must not undo what another writer saved meanwhile.
bool CQuarrProfile::WriteBack() {
    if (fileName_.empty() || LoadFailed())
        return false;
    if (!changed_ && loaded_ != CBufferManagement::LoadResult::Missing)
        return true;
    const std::filesystem::path path = PathOf(fileName_);
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
        return false;  // a read-only file keeps its content
    if (!buffer_.SaveFile(path))
        return false;
    changed_ = false;
    loaded_ = CBufferManagement::LoadResult::Read;
    return true;
}

char16_t* CQuarrProfile::GetBaseSectionName(char16_t* buffer) const {
    if (!buffer)
        return nullptr;
    const size_t n = std::min(sectionName_.size(), kMaxSectionNameCopy);
    std::copy_n(sectionName_.begin(), n, buffer);
    buffer[n] = u'\0';
    return buffer;
}

void CQuarrProfile::SetBaseSectionName(const char16_t* name) {
    if (!name)
        return;
    sectionName_ = name;
    header_ = sectionName_.empty() ? std::string() : "[" + OneLine(WideToAnsi(sectionName_)) + "]";
}

void CQuarrProfile::SetBaseFieldName(const char16_t* name) {
    if (!name)
        return;
    fieldName_ = name;
    key_ = OneLine(WideToAnsi(fieldName_));
}

const CQuarrProfile::SectionPlace& CQuarrProfile::Place() const {
    if (place_.generation == buffer_.Generation() && place_.header == header_)
        return place_;
    place_ = SectionPlace{buffer_.Generation(), header_, -1, -1};
    if (sectionName_.empty())
        return place_;
    const std::string& text = buffer_.Text();
    // The header must be the whole line, so that "[A]" is not found in "[A]B]".
    for (size_t line = 0; line < text.size();) {
        const size_t next = text.find('\n', line);
        const size_t end = next == std::string::npos ? text.size() : next;
        std::string_view body(text.data() + line, end - line);
        if (!body.empty() && body.back() == '\r')
            body.remove_suffix(1);
        if (body == place_.header) {
            place_.start = static_cast<int32_t>(line);
            break;
        }
        line = end + 1;
    }
    if (place_.start < 0)
        return place_;
    // The section ends at the next line that begins with "[".
    place_.end = buffer_.GetLength();
    size_t line = text.find('\n', static_cast<size_t>(place_.start));
    while (line != std::string::npos) {
        ++line;
        if (line < text.size() && text[line] == '[') {
            place_.end = static_cast<int32_t>(line);
            break;
        }
        line = text.find('\n', line);
    }
    return place_;
}

int32_t CQuarrProfile::FindSectionNameStart() const { return Place().start; }

int32_t CQuarrProfile::FindSectionNameEnd() const { return Place().end; }

int32_t CQuarrProfile::FindFieldName(int32_t sectionStart, int32_t sectionEnd) const {
    if (fieldName_.empty() || sectionStart < 0)
        return -1;
    const std::string& text = buffer_.Text();
    const size_t end = std::min(static_cast<size_t>(std::max(sectionEnd, 0)), text.size());
    const size_t length = key_.size() + 1;  // with its "="
    size_t line = text.find('\n', static_cast<size_t>(sectionStart));
    while (line != std::string::npos && ++line < end) {
        if (line + length <= end && text.compare(line, key_.size(), key_) == 0 && text[line + key_.size()] == '=')
            return static_cast<int32_t>(line);
        line = text.find('\n', line);
    }
    return -1;
}

std::string CQuarrProfile::GetFieldValueAtIndex(int32_t pos) const {
    const std::string line = buffer_.GetLineAt(pos);
    const size_t equals = line.find('=');
    if (equals == std::string::npos || line.empty() || line.back() != '\r' || pos + static_cast<int32_t>(line.size()) >= buffer_.GetLength())
        return {};
    return line.substr(equals + 1, line.size() - 1 - (equals + 1));
}

uint8_t CQuarrProfile::GetCurrentFieldStringValue(std::string* value) const {
    if (!value)
        return kProfileNullPointer;
    const int32_t start = FindSectionNameStart();
    const int32_t end = FindSectionNameEnd();
    if (start < 0 || end < 0)
        return kProfileNoSection;
    const int32_t key = FindFieldName(start, end);
    if (key < 0)
        return kProfileNoKey;
    std::string found = GetFieldValueAtIndex(key);
    if (found.empty())
        return kProfileEmptyValue;
    *value = std::move(found);
    return kProfileOk;
}

// Reads the current value and, when there is one, stores convert(text).
template <class T, class Convert>
uint8_t CQuarrProfile::ReadValue(T* value, Convert convert) const {
    if (!value)
        return kProfileNullPointer;
    std::string text;
    const uint8_t code = GetCurrentFieldStringValue(&text);
    if (code == kProfileOk)
        *value = convert(text);
    return code;
}

uint8_t CQuarrProfile::GetProfileLong(int32_t* value) const { return ReadValue(value, LeadingLong); }

uint8_t CQuarrProfile::GetProfileShort(int16_t* value) const {
    return ReadValue(value, [](const std::string& text) {
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(LeadingLong(text)) & 0xFFFF));
    });
}

uint8_t CQuarrProfile::GetProfileBool(bool* value) const {
    return ReadValue(value, [](const std::string& text) { return LeadingLong(text) != 0; });
}

uint8_t CQuarrProfile::GetProfileDouble(double* value) const { return ReadValue(value, LeadingDouble); }

uint8_t CQuarrProfile::GetProfileString(WideString* value) const {
    if (!value)
        return kProfileNullPointer;
    std::string text;
    const uint8_t code = GetCurrentFieldStringValue(&text);
    if (code != kProfileOk)
        return code;
    std::string_view v(text);
    if (!v.empty() && v.front() == '"') {
        v.remove_prefix(1);
        if (!v.empty() && v.back() == '"')
            v.remove_suffix(1);
    }
    *value = AnsiToWide(v);
    return kProfileOk;
}

uint8_t CQuarrProfile::GetProfileStringW(char16_t* buffer, int32_t size) const {
    if (!buffer || size < 1)
        return kProfileNullPointer;
    WideString text;
    const uint8_t code = GetProfileString(&text);
    if (code != kProfileOk)
        return code;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = u'\0';
    return kProfileOk;
}

uint8_t CQuarrProfile::WriteProfileLong(const int32_t* value) {
    return value ? WriteAnsiValue(std::to_string(*value)) : uint8_t{kProfileNullPointer};
}

uint8_t CQuarrProfile::WriteProfileShort(const int16_t* value) {
    return value ? WriteAnsiValue(std::to_string(*value)) : uint8_t{kProfileNullPointer};
}

uint8_t CQuarrProfile::WriteProfileBool(const bool* value) {
    return value ? WriteAnsiValue(*value ? "1" : "0") : uint8_t{kProfileNullPointer};
}

uint8_t CQuarrProfile::WriteProfileDouble(const double* value) {
    if (!value)
        return kProfileNullPointer;
    char text[400];  // "%1.9f" of the largest double fits
    const auto result = std::to_chars(text, text + sizeof text, *value, std::chars_format::fixed, 9);
    return WriteAnsiValue(std::string(text, result.ptr));
}

uint8_t CQuarrProfile::WriteProfileStringW(const char16_t* value) {
    if (!value)
        return kProfileNullPointer;
    return WriteAnsiValue(WideToAnsi(value));
}

// A text whose last line has no line end would join that line to a line
// put after it.
void CQuarrProfile::EndTextWithLineEnd() {
    const std::string& text = buffer_.Text();
    if (!text.empty() && text.back() != '\n')
        buffer_.Append("\r\n");
}

uint8_t CQuarrProfile::WriteAnsiValue(const std::string& value) {
    if (sectionName_.empty())
        return kProfileNoSection;
    const std::string& key = key_;
    if (key.empty() || key.front() == '[')
        return kProfileNoKey;  // a line starting with "[" is a section's
    int32_t start = FindSectionNameStart();
    int32_t end = FindSectionNameEnd();
    if (start < 0 || end < 0) {
        EndTextWithLineEnd();
        buffer_.Append(SectionHeader() + "\r\n");
        start = FindSectionNameStart();
        end = FindSectionNameEnd();
    }
    const std::string line = key + "=" + OneLine(value) + "\r\n";
    int32_t before = buffer_.GetLength();
    if (const int32_t at = FindFieldName(start, end); at >= 0) {
        buffer_.ReplaceLineAt(line, at);
    } else {
        // A new key goes last in its section, on a line of its own.
        if (end == before) {
            EndTextWithLineEnd();
            end = before = buffer_.GetLength();
        }
        buffer_.InsertAt(line, end);
    }
    // The edit lay inside the section, after its header, and made no line
    // starting with "[": only the section's end moved. A group writes
    // hundreds of keys, each of which would otherwise look for its section
    // from the start of the text again.
    place_.generation = buffer_.Generation();
    place_.start = start;
    place_.end = end + buffer_.GetLength() - before;
    changed_ = true;
    return kProfileOk;
}

}  // namespace halvork
