/*
 * Gets and sets single values in an ini-style text held in buffer_. A caller selects a section and
 * a key, then reads through CurrentValue or writes through WriteAnsiValue. Both find the section
 * with Place, which keeps its bounds and an index of its keys in place_ for as long as the
 * buffer's generation and the header stay the same. Edits change the text in memory only;
 * WriteBack, which CloseProfile and the destructor also call, carries it to the file or the
 * MemoryFile.
 */
#include "halvork/core/quarrprofile.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <filesystem>
#include <functional>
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
int32_t LeadingLong(std::string_view text) {
    const char* p = text.data();
    const char* last = p + text.size();
    while (p < last && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    const bool negative = p < last && *p == '-';
    // Points past an optional sign, so that a text such as "-" or "+x" is told apart from a number
    // and reads as 0.
    const char* digits = p + (p < last && (*p == '-' || *p == '+'));
    if (digits >= last || *digits < '0' || *digits > '9')
        return 0;
    long value = 0;
    // A digit was found above, so a failed scan is taken as a number too large for a long, and the
    // sign picks the end of the range. A number that fits a long but not 32 bits is clamped here
    // instead.
    if (pScanInt(p, last, value))
        return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    return negative ? INT32_MIN : INT32_MAX;
}

double LeadingDouble(std::string_view text) {
    double value = 0.0;
    return pScanDouble(text.data(), text.data() + text.size(), value) ? value : 0.0;
}

}  // namespace

// With an empty name nothing is loaded, and WriteBack later refuses to save.
CQuarrProfile::CQuarrProfile(const char16_t* fileName) : fileName_(WideOrEmpty(fileName)) {
    if (!fileName_.empty())
        loaded_ = buffer_.LoadFile(PathOf(fileName_));
}

// Only the pointer is kept, and the destructor may write through it, so `file` has to outlive the
// profile.
CQuarrProfile::CQuarrProfile(MemoryFile& file) : memory_(&file) {
    if (file.bytes)
        loaded_ = buffer_.LoadText(*file.bytes);
}

// A failed save goes unreported here, and CloseProfile returns 0 either way; the result and the
// reason come from WriteBack itself.
CQuarrProfile::~CQuarrProfile() { WriteBack(); }

CQuarrProfile::CQuarrProfile(const CQuarrProfile& other) = default;

// line_ is left out because WriteAnsiValue fills it anew before each use. The key index in place_
// can be copied as it is, since it holds offsets into the text and not pointers.
CQuarrProfile& CQuarrProfile::operator=(const CQuarrProfile& other) {
    if (this != &other) {
        fileName_ = other.fileName_;
        memory_ = other.memory_;
        sectionName_ = other.sectionName_;
        hasFieldName_ = other.hasFieldName_;
        header_ = other.header_;
        key_ = other.key_;
        buffer_ = other.buffer_;
        loaded_ = other.loaded_;
        changed_ = other.changed_;
        newKeys_ = other.newKeys_;
        place_ = other.place_;
    }
    return *this;
}

int CQuarrProfile::CloseProfile() {
    WriteBack();
    return 0;
}

// A text cut at a zero byte counts as failed too: saving it would drop whatever followed the cut.
bool CQuarrProfile::LoadFailed() const {
    return loaded_ == CBufferManagement::LoadResult::Unreadable || loaded_ == CBufferManagement::LoadResult::CutAtZero;
}

// Only a changed text, or the first write of a missing file, reaches the
// disk, and never over a file that could not be read whole: an unchanged
// profile must not undo what another writer saved meanwhile.
bool CQuarrProfile::WriteBack(std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (fileName_.empty() && !memory_)
        return fail("no file was named");
    if (LoadFailed())
        return fail("the file could not be read whole, so it is not written over");
    if (!changed_ && loaded_ != CBufferManagement::LoadResult::Missing)
        return true;
    if (memory_) {
        memory_->bytes = buffer_.Text();
    } else {
        const std::filesystem::path path = PathOf(fileName_);
        std::error_code ec;
        // An existing file without write permission is refused before SaveFile is tried; a path
        // that does not exist yet passes.
        if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
            return fail("the file is read-only");
        if (!buffer_.SaveFile(path, why))
            return false;
    }
    // With both fields reset, the destructor's call finds nothing to do. The failures above return
    // earlier and leave changed_ set, so a later call tries again.
    changed_ = false;
    loaded_ = CBufferManagement::LoadResult::Read;
    return true;
}

char16_t* CQuarrProfile::GetBaseSectionName(char16_t* buffer) const {
    if (!buffer)
        return nullptr;
    // The buffer needs room for kMaxSectionNameCopy characters and the closing zero; a longer name
    // is cut.
    const size_t n = std::min(sectionName_.size(), kMaxSectionNameCopy);
    std::copy_n(sectionName_.begin(), n, buffer);
    buffer[n] = u'\0';
    return buffer;
}

void CQuarrProfile::SetBaseSectionName(const char16_t* name) {
    if (!name)
        return;
    sectionName_ = name;
    // Place compares whole lines with this ready-made header, so a name with a line feed in it,
    // "A\nB", is stored and found as "[A B]". An empty name has no header and therefore no
    // section.
    header_ = sectionName_.empty() ? std::string() : "[" + OneLine(WideToAnsi(sectionName_)) + "]";
}

void CQuarrProfile::SetBaseFieldName(const char16_t* name) {
    if (!name)
        return;
    const std::u16string_view wide(name);
    // With an empty name no key is selected: FindFieldName then returns -1 and reads report
    // kProfileNoKey.
    hasFieldName_ = !wide.empty();
    AssignAnsi(key_, wide);
    if (key_.find('\r') != std::string::npos || key_.find('\n') != std::string::npos)
        key_ = OneLine(std::move(key_));
}

// The name is stored as given, without the line break check of SetBaseFieldName, so the caller
// must pass one that has no line breaks.
void CQuarrProfile::SetAnsiFieldName(std::string_view name) {
    hasFieldName_ = !name.empty();
    key_.assign(name);
}

const CQuarrProfile::SectionPlace& CQuarrProfile::Place() const {
    // Both must match: the generation tells of edits to the text, the header of another section
    // being selected.
    if (place_.generation == buffer_.Generation() && place_.header == header_)
        return place_;
    place_.generation = buffer_.Generation();
    place_.header = header_;
    // Reset before the search, so that a section that was not found is remembered as well and not
    // looked for again until the text or the header changes.
    place_.start = place_.end = -1;
    place_.keys.clear();
    place_.slots.clear();
    place_.keysBuilt = false;
    if (sectionName_.empty())
        return place_;
    const std::string& text = buffer_.Text();
    // The header must be the whole line, so that "[A]" is not found in "[A]B]".
    for (size_t line = 0; line < text.size();) {
        const size_t next = text.find('\n', line);
        const size_t end = next == std::string::npos ? text.size() : next;
        std::string_view body(text.data() + line, end - line);
        // Taking off the carriage return lets headers match whether their line ends in CR LF or in
        // LF alone.
        if (!body.empty() && body.back() == '\r')
            body.remove_suffix(1);
        // The first matching line wins; a second section of the same name further down is not
        // reached.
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
    // The end is the offset just past the section's last line. In "[A]\r\nx=1\r\n[B]\r\n" section
    // A has start 0 and end 10, where "[B]" begins and where a new key of A would be inserted.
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

// The view points into the buffer's text, so it must be used before the next edit, and the offsets
// must fit the text as it is now.
std::string_view CQuarrProfile::NameOf(const KeyLine& line) const {
    return std::string_view(buffer_.Text().data() + line.pos, static_cast<size_t>(line.length));
}

// Returns the slot that holds `name`, or the free slot where it belongs. Probing starts at the low
// bits of the hash and moves on by one, wrapping round: with 128 slots, hash 130 starts at slot 2.
// This needs a table whose size is a power of two and that has a free slot, or the loop would not
// end; AddKey sees to both.
size_t CQuarrProfile::SlotOf(std::string_view name, size_t hash) const {
    const size_t mask = place_.slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int32_t index = place_.slots[slot];
        if (index < 0)
            return slot;
        const KeyLine& line = place_.keys[static_cast<size_t>(index)];
        if (line.hash == hash && NameOf(line) == name)
            return slot;
    }
}

void CQuarrProfile::AddKey(const KeyLine& line) const {
    // At most half the slots are filled: 128 slots take 64 keys, and the 65th doubles the table to
    // 256 and puts the earlier keys in again by their stored hashes.
    if (2 * (place_.keys.size() + 1) > place_.slots.size()) {
        // Room for the 64 keys of a section of most groups at once.
        place_.slots.assign(std::max<size_t>(128, 2 * place_.slots.size()), -1);
        for (size_t i = 0; i < place_.keys.size(); ++i)
            place_.slots[SlotOf(NameOf(place_.keys[i]), place_.keys[i].hash)] = static_cast<int32_t>(i);
    }
    const size_t slot = SlotOf(NameOf(line), line.hash);
    // The first line of a name stays in the index, so with duplicates both reading and replacing
    // use the upper one, as the plain search in FindFieldName does.
    if (place_.slots[slot] >= 0)
        return;
    place_.slots[slot] = static_cast<int32_t>(place_.keys.size());
    place_.keys.push_back(line);
}

bool CQuarrProfile::KeysIndexed(int32_t start, int32_t end) const {
    // The index belongs to the bounds in place_ alone. For other bounds, or after an edit that
    // place_ does not reflect, the caller has to search the text itself.
    if (start < 0 || place_.generation != buffer_.Generation() || place_.start != start || place_.end != end)
        return false;
    if (place_.keysBuilt)
        return true;
    const std::string& text = buffer_.Text();
    const size_t limit = std::min(static_cast<size_t>(std::max(end, 0)), text.size());
    place_.keys.clear();
    place_.slots.clear();
    // Starts at the line feed that ends the header, so the header line itself is not indexed.
    size_t line = text.find('\n', static_cast<size_t>(start));
    while (line != std::string::npos && ++line < limit) {
        const size_t next = text.find('\n', line);
        const std::string_view body(text.data() + line, std::min(next, limit) - line);
        // The name runs up to the first "=": "MinSat=5" is indexed with length 6. A line without
        // "=" leaves the name as long as the body and is passed over.
        const std::string_view name = body.substr(0, body.find('='));
        if (name.size() < body.size())
            AddKey({static_cast<int32_t>(line), static_cast<int32_t>(name.size()), std::hash<std::string_view>()(name)});
        line = next;
    }
    place_.keysBuilt = true;
    return true;
}

void CQuarrProfile::KeysAfterWrite(int32_t at, bool replaced, int32_t delta) {
    if (!place_.keysBuilt)
        return;
    if (replaced) {
        // The replaced line keeps its own offset, and just the lines after it move. Turning "x=1"
        // into "x=10" shifts each of them by 1.
        if (delta != 0)
            for (KeyLine& line : place_.keys)
                if (line.pos > at)
                    line.pos += delta;
        return;
    }
    // A new line goes at the section's end, after every line of the index.
    const std::string_view name = std::string_view(key_).substr(0, key_.find('='));
    AddKey({at, static_cast<int32_t>(name.size()), std::hash<std::string_view>()(name)});
}

int32_t CQuarrProfile::FindFieldName(int32_t sectionStart, int32_t sectionEnd) const {
    if (!hasFieldName_ || sectionStart < 0)
        return -1;
    // A name with "=" can match a line only past that line's first "=", which
    // the index does not hold.
    if (key_.find('=') == std::string::npos && KeysIndexed(sectionStart, sectionEnd)) {
        // An index without keys has no slots either, and SlotOf cannot probe an empty table.
        if (place_.keys.empty())
            return -1;
        const int32_t index = place_.slots[SlotOf(key_, std::hash<std::string_view>()(key_))];
        return index < 0 ? -1 : place_.keys[static_cast<size_t>(index)].pos;
    }
    const std::string& text = buffer_.Text();
    const size_t end = std::min(static_cast<size_t>(std::max(sectionEnd, 0)), text.size());
    const size_t length = key_.size() + 1;  // with its "="
    size_t line = text.find('\n', static_cast<size_t>(sectionStart));
    while (line != std::string::npos && ++line < end) {
        // Asking for the "=" right after the key keeps "Port" from matching a line that begins
        // "PortName=".
        if (line + length <= end && text.compare(line, key_.size(), key_) == 0 && text[line + key_.size()] == '=')
            return static_cast<int32_t>(line);
        line = text.find('\n', line);
    }
    return -1;
}

std::string_view CQuarrProfile::FieldValueAt(int32_t pos) const {
    if (pos < 0 || pos >= buffer_.GetLength())
        return {};
    const std::string& text = buffer_.Text();
    const size_t newline = text.find('\n', static_cast<size_t>(pos));
    const std::string_view line(text.data() + pos, (newline == std::string::npos ? text.size() : newline) - static_cast<size_t>(pos));
    const size_t equals = line.find('=');
    // A line counts only when it is closed by CR LF. One that ends in a bare LF, or that the text
    // breaks off in, gives an empty value.
    if (equals == std::string::npos || line.empty() || line.back() != '\r' || pos + static_cast<int32_t>(line.size()) >= buffer_.GetLength())
        return {};
    // The length leaves out the carriage return: for "x=10\r" it is 5 - 1 - 2 = 2. Any further "="
    // belongs to the value.
    return line.substr(equals + 1, line.size() - 1 - (equals + 1));
}

std::string CQuarrProfile::GetFieldValueAtIndex(int32_t pos) const { return std::string(FieldValueAt(pos)); }

uint8_t CQuarrProfile::GetCurrentFieldStringValue(std::string* value) const {
    if (!value)
        return kProfileNullPointer;
    std::string_view found;
    const uint8_t code = CurrentValue(&found);
    if (code == kProfileOk)
        *value = std::string(found);
    return code;
}

// The view that comes back points into the buffer and is good until the next edit, which is why
// GetCurrentFieldStringValue makes a copy. `value` is set only for kProfileOk.
uint8_t CQuarrProfile::CurrentValue(std::string_view* value) const {
    const int32_t start = FindSectionNameStart();
    const int32_t end = FindSectionNameEnd();
    if (start < 0 || end < 0)
        return kProfileNoSection;
    const int32_t key = FindFieldName(start, end);
    if (key < 0)
        return kProfileNoKey;
    const std::string_view found = FieldValueAt(key);
    if (found.empty())
        return kProfileEmptyValue;
    *value = found;
    return kProfileOk;
}

// Reads the current value and, when there is one, stores convert(text).
template <class T, class Convert>
uint8_t CQuarrProfile::ReadValue(T* value, Convert convert) const {
    if (!value)
        return kProfileNullPointer;
    std::string_view text;
    const uint8_t code = CurrentValue(&text);
    if (code == kProfileOk)
        *value = convert(text);
    return code;
}

uint8_t CQuarrProfile::GetProfileLong(int32_t* value) const { return ReadValue(value, LeadingLong); }

uint8_t CQuarrProfile::GetProfileShort(int16_t* value) const {
    return ReadValue(value, [](std::string_view text) {
        // The number is first limited to 32 bits and then wrapped to its low 16: 65535 reads as -1
        // and 70000 as 4464.
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(LeadingLong(text)) & 0xFFFF));
    });
}

uint8_t CQuarrProfile::GetProfileBool(bool* value) const {
    // Any number other than 0 is true; a word such as "true" has no leading number and so reads as
    // false.
    return ReadValue(value, [](std::string_view text) { return LeadingLong(text) != 0; });
}

uint8_t CQuarrProfile::GetProfileDouble(double* value) const { return ReadValue(value, LeadingDouble); }

uint8_t CQuarrProfile::GetProfileString(WideString* value) const {
    if (!value)
        return kProfileNullPointer;
    std::string_view v;
    const uint8_t code = CurrentValue(&v);
    if (code != kProfileOk)
        return code;
    // A closing quote is taken off only after an opening one. A value of two quotes gives an empty
    // text with kProfileOk, whereas a value with nothing after the "=" is reported as
    // kProfileEmptyValue.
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
    // `size` counts the closing zero, so at most size - 1 characters are copied and a longer text
    // is cut.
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
    // to_chars does not depend on the locale, so the decimal sign is a point everywhere: 0.1 is
    // stored as "0.100000000". Digits past the ninth decimal are rounded away.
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
        // Appending the header changed the text, so the section has to be located again before a
        // key can go into it.
        start = FindSectionNameStart();
        end = FindSectionNameEnd();
    }
    line_.assign(key).append(1, '=').append(value);
    // Only a line feed ends a line: a carriage return of a value is kept, as
    // reading gives it back.
    std::replace(line_.begin() + static_cast<std::ptrdiff_t>(key.size()), line_.end(), '\n', ' ');
    line_.append("\r\n");
    int32_t before = buffer_.GetLength();
    // With newKeys_ set the search is skipped and the line is added, so whoever sets it answers
    // for the key not being there yet.
    int32_t at = newKeys_ ? -1 : FindFieldName(start, end);
    const bool replaced = at >= 0;
    if (replaced) {
        buffer_.ReplaceLineAt(line_, at);
    } else {
        // A new key goes last in its section, on a line of its own.
        if (end == before) {
            // The section reaches the end of the text, where the last line may be unfinished.
            // Closing it lengthens the text, so both offsets are taken again, or the new line
            // would land before the added line end.
            EndTextWithLineEnd();
            end = before = buffer_.GetLength();
        }
        buffer_.InsertAt(line_, end);
        at = end;
    }
    // The edit lay inside the section, after its header, and made no line
    // starting with "[": only the section's end moved. A group writes
    // hundreds of keys, each of which would otherwise look for its section
    // from the start of the text again.
    place_.generation = buffer_.Generation();
    // Writing "y=2" to a section with end 10 adds 5 characters, line end included, and moves the
    // end to 15.
    place_.start = start;
    place_.end = end + buffer_.GetLength() - before;
    // This has to follow the edit, because AddKey reads the new key's name back from the buffer.
    KeysAfterWrite(at, replaced, buffer_.GetLength() - before);
    // Set even when the new line equals the old one, so the next WriteBack saves in that case too.
    changed_ = true;
    return kProfileOk;
}

}  // namespace halvork
