/*
 * Converts between the fixed-width text of a record and C++ values. A field object holds just a
 * table pointer and a position, so each read or write acts on whatever record the table has loaded
 * at that moment. Plain fields are edited in place in the record buffer, which is then marked
 * changed; memo contents go through the table's ReadMemo and SetMemo instead.
 */
#include <charconv>

#include "platform/dbase/dbase.h"

using namespace dbase;

Field4::Field4(Data4& data, const std::string& name) {
    if (!data.IsValid()) return;
    int i = data.FieldIndex(name);
    // On failure data_ stays null, and the accessors do not test it, so callers check IsValid
    // first.
    if (i < 0) {
        data.Context().SetErrorCode(kErrField);
        return;
    }
    data_ = &data;
    index_ = i;
}

Field4::Field4(Data4& data, int number) {
    if (!data.IsValid()) return;
    if (number < 1 || number > data.NumFields()) {
        data.Context().SetErrorCode(kErrField);
        return;
    }
    data_ = &data;
    index_ = number - 1;
}

std::string Field4::Str() const {
    const auto& f = Desc();
    return data_->RecordBuffer().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
}

void Field4::Assign(const std::string& text) {
    const auto& f = Desc();
    if (f.type == 'M') {
        data_->SetMemo(index_, text);
        return;
    }
    std::string v = text.substr(0, static_cast<size_t>(f.length));
    // The cut above keeps this subtraction from wrapping. In a width of 5, "42" becomes "   42" in
    // a numeric field and "42   " in a text field.
    if (f.type == 'N' || f.type == 'F')
        v.insert(0, static_cast<size_t>(f.length) - v.size(), ' ');
    else
        v.append(static_cast<size_t>(f.length) - v.size(), ' ');
    data_->RecordBuffer().replace(static_cast<size_t>(f.offset), static_cast<size_t>(f.length), v);
    data_->MarkChanged();
}

void Field4::AssignDouble(double value) {
    const auto& f = Desc();
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, f.decimals);
    std::string text = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string();
    // With length 5 and 2 decimals, 3.14159 gives "3.14" and fits; 1234.5 gives "1234.50", 7
    // characters, so five asterisks are stored.
    if (text.empty() || static_cast<int>(text.size()) > f.length) text.assign(static_cast<size_t>(f.length), '*');
    Assign(text);
}

double Field4::Double() const {
    std::string s = Str();
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return 0.0;
    size_t e = s.find_last_not_of(' ');
    // from_chars accepts a minus sign but not a plus.
    if (s[b] == '+') ++b;
    double v = 0.0;
    auto res = std::from_chars(s.data() + b, s.data() + e + 1, v);
    // Asterisks do not parse, so an overflowed number reads as 0.
    return res.ec == std::errc() ? v : 0.0;
}

bool Field4::True() const {
    std::string s = Str();
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

int64_t Field4memo::Len() {
    std::string bytes;
    int rc = data_->ReadMemo(index_, bytes);
    return rc < 0 ? rc : static_cast<int64_t>(bytes.size());
}

std::string Field4memo::Bytes() {
    std::string bytes;
    if (data_->ReadMemo(index_, bytes) < 0) bytes.clear();
    return bytes;
}

int Field4memo::SetLen(uint32_t length) {
    std::string bytes;
    if (length > 0 && data_->ReadMemo(index_, bytes) < 0) bytes.clear();
    bytes.resize(length, ' ');
    data_->SetMemo(index_, std::move(bytes));
    return kSuccess;
}

int Field4memo::Assign(const std::string& bytes) {
    data_->SetMemo(index_, bytes);
    return kSuccess;
}
