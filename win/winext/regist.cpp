/*
 * PRegistryHelper wraps one key and turns missing or unsuitable values into quiet defaults, so its
 * readers need no error handling. PLogNameHelper builds on it: Refresh maps the ConfigType value
 * to a family, and the family selects the name table and number format. The log methods refresh
 * first, so a changed setting counts at the next call, whereas GetFamily returns what the last
 * refresh found.
 */
#include "win/winext/regist.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* kOrbelleKey = "Software\\Travek\\Orbelle";

constexpr const char* kTwelveNames[] = {"PRTKB",   "REPB",    "RGED",  "RASB",  "CMROBS", "CMRREF",
                                        "RTCAOBS", "RTCAREF", "RTCM1", "RTCM3", "RTCM22", "RTCM1819"};

// Callers address names by position, so the order matters. The same index means different logs in
// the two tables: CMROBS is 4 in the first and 5 here.
constexpr const char* kSixteenNames[] = {"RTKPOSB", "RAWEPHEMB", "RANGECMPB", "ALMANACB",
                                         "IONUTCB", "CMROBS",    "CMRREF",    "CMRPLUS",
                                         "RTCAOBS", "RTCAREF",   "RTCM1",     "RTCM1819",
                                         "RTCM3",   "RTCM22",    "RTCM1004",  "RTCM1006"};

bool UsesTwelveNames(int32_t family) { return family == 1 || family == 4; }

}  // namespace

PRegistryHelper::PRegistryHelper(const char* subkey) : PRegistryHelper(os::UserRegistry(), subkey) {}

PRegistryHelper::PRegistryHelper(os::RegistryStore store, const char* subkey)
    : key_(std::move(store), subkey ? subkey : "") {}

int32_t PRegistryHelper::GetDWord(const char* name) const {
    if (!name) return 0;
    auto value = key_.QueryValue(name);
    auto n = value ? value->AsDWord() : std::nullopt;
    return n ? static_cast<int32_t>(*n) : 0;
}

void PRegistryHelper::ReadString(const char* name, char* buffer, int size) const {
    if (!name || !buffer || size <= 0) return;
    auto value = key_.QueryValue(name);
    if (!value || value->type != os::RegType::String) return;
    // One byte is kept for the NUL: "abcdef" read into a buffer of 4 gives "abc".
    size_t n = std::min(value->data.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value->data.data(), n);
    buffer[n] = '\0';
}

int32_t PRegistryHelper::SetDWord(const char* name, int32_t value) {
    if (!name) return kStatusOk;
    // The cast to unsigned keeps the bit pattern, so a negative number comes back unchanged from
    // GetDWord.
    return static_cast<int32_t>(key_.SetValue(name, os::RegValue::DWord(static_cast<uint32_t>(value))));
}

bool PRegistryHelper::SetString(const char* name, const char* text, int size) {
    if (!name || !text) return true;
    // "abc" with size 4 stores 3 bytes, since the text's own length also limits the count; a
    // negative size stores an empty text.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(size < 0 ? 0 : size));
    key_.SetValue(name, os::RegValue::Text(std::string_view(text, n)));
    return true;
}

PLogNameHelper::PLogNameHelper() : PLogNameHelper(os::UserRegistry()) {}

PLogNameHelper::PLogNameHelper(os::RegistryStore store) : registry_(std::move(store), kOrbelleKey) {
    Refresh();
}

void PLogNameHelper::Refresh() {
    int32_t type = registry_.GetDWord("ConfigType");
    // Types 0 to 6 become families 1 to 7, and others 0. A missing ConfigType reads as 0 and so
    // gives family 1, the same as a stored 0.
    family_ = (type >= 0 && type <= 6) ? type + 1 : 0;
}

void PLogNameHelper::FormatLogName(int number, char* buffer, int size) {
    Refresh();
    if (!buffer || size <= 0) return;
    char text[32] = "";
    if (family_ != 0) std::snprintf(text, sizeof text, UsesTwelveNames(family_) ? "%d" : "%d_IS", number);
    // strncpy fills the rest of the buffer with NULs, so size must not exceed the real buffer.
    // Number 5 gives "5" in families 1 and 4, and "5_IS" in the other nonzero ones.
    std::strncpy(buffer, text, static_cast<size_t>(size));
}

int PLogNameHelper::GetLogCount() {
    Refresh();
    if (family_ == 0) return 0;
    return UsesTwelveNames(family_) ? static_cast<int>(std::size(kTwelveNames))
                                    : static_cast<int>(std::size(kSixteenNames));
}

const char* PLogNameHelper::GetLogName(int index) {
    Refresh();
    if (UsesTwelveNames(family_))
        return (index >= 0 && index < static_cast<int>(std::size(kTwelveNames))) ? kTwelveNames[index] : nullptr;
    return (index >= 0 && index < static_cast<int>(std::size(kSixteenNames))) ? kSixteenNames[index] : nullptr;
}

std::span<const char* const> PlainDialectLogNames() { return kTwelveNames; }
std::span<const char* const> IsDialectLogNames() { return kSixteenNames; }
