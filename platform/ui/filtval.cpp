/*
 * Checks text against a set of allowed bytes and, for whole numbers, against two bounds. The range
 * validator builds on the filter: the character set alone judges unfinished input, while IsValid
 * adds the sign, digit and bounds checks. Each validator reports a failure in a message box, and
 * both take its caption from ValidatorCaption.
 */
#include "platform/ui/filtval.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/stringtable.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace owl {

// A dash makes a range only with a character on both sides: "0-9+-" gives the ten digits, then
// '+', then '-' itself. A reversed range such as "z-a" adds nothing.
TCharSet::TCharSet(const std::string& spec) {
    for (std::size_t i = 0; i < spec.size(); ++i) {
        const auto from = static_cast<unsigned char>(spec[i]);
        if (i + 2 < spec.size() && spec[i + 1] == '-') {
            const auto to = static_cast<unsigned char>(spec[i + 2]);
            for (unsigned c = from; c <= to; ++c)
                Bits.set(c);
            i += 2;
        } else {
            Bits.set(from);
        }
    }
}

TCharSet& TCharSet::operator|=(const std::string& chars) {
    for (char c : chars)
        Bits.set(static_cast<unsigned char>(c));
    return *this;
}

TCharSet& TCharSet::operator-=(const std::string& chars) {
    for (char c : chars)
        Bits.reset(static_cast<unsigned char>(c));
    return *this;
}

bool TCharSet::HasAll(const std::string& text) const {
    for (char c : text)
        if (!Has(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string ValidatorCaption(TWindow* owner) {
    if (owner && owner->GetApplication())
        return owner->GetApplication()->GetName();
    if (TApplication* app = TApplication::Current())
        return app->GetName();
    const os::ResourceModule* program = os::ProgramModule();
    return program && program->name ? program->name : "";
}

bool TFilterValidator::IsValidInput(std::string& input, bool) { return ValidChars.HasAll(input); }

bool TFilterValidator::IsValid(const std::string& input) { return ValidChars.HasAll(input); }

void TFilterValidator::Error(TWindow* owner) {
    MessageBox(owner, "Invalid character in input.", ValidatorCaption(owner), MB_ICONWARNING | MB_OK);
}

TRangeValidator::TRangeValidator(long minimum, long maximum)
    : TFilterValidator(TCharSet("0-9+-")), Min(minimum), Max(maximum) {
    // With no negative number in range, a minus sign is already refused in unfinished input.
    if (Min >= 0)
        ValidChars -= "-";
}

bool TRangeValidator::IsValid(const std::string& input) {
    if (!TFilterValidator::IsValid(input))
        return false;
    // A sign alone or an empty text is no number, although it is a valid start.
    const char* digits = input.c_str() + ((input[0] == '+' || input[0] == '-') ? 1 : 0);
    // strtol would stop at a second sign and read "1-2" as 1.
    if (*digits == '\0' || std::strpbrk(digits, "+-"))
        return false;
    // strtol sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    const long value = std::strtol(input.c_str(), nullptr, 10);
    return errno == 0 && value >= Min && value <= Max;
}

void TRangeValidator::Error(TWindow* owner) {
    MessageBox(owner, "Value is not in the range " + std::to_string(Min) + " to " + std::to_string(Max) + ".",
               ValidatorCaption(owner), MB_ICONWARNING | MB_OK);
}

unsigned TRangeValidator::Transfer(std::string& text, void* buffer, TTransferDirection direction) {
    // Without the option nothing is moved and 0 is returned; otherwise the size comes back even
    // for a null buffer.
    if (!HasOption(voTransfer))
        return 0;
    auto* value = static_cast<long*>(buffer);
    if (direction == tdGetData && value)
        *value = std::strtol(text.c_str(), nullptr, 10);
    else if (direction == tdSetData && value)
        text = std::to_string(*value);
    return sizeof(long);
}

}  // namespace owl
