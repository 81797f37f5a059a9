#pragma once
// Validators of the class library that check characters and integer ranges:
// a set of allowed characters, and a whole number between two bounds.

#include <bitset>
#include <string>

#include "platform/ui/validator.h"

namespace owl {

// A set of single-byte characters; "a-z" in the text names a range.
class TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(const std::string& spec);

    bool Has(unsigned char c) const { return Bits[c]; }
    TCharSet& operator|=(const std::string& chars);
    TCharSet& operator-=(const std::string& chars);
    void Enable(unsigned char c) { Bits.set(c); }
    void Disable(unsigned char c) { Bits.reset(c); }
    // Every character of text is in the set (an empty text is).
    bool HasAll(const std::string& text) const;

private:
    std::bitset<256> Bits;
};

class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const TCharSet& validChars) : ValidChars(validChars) {}

    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;
    void Error(TWindow* owner) override;

protected:
    TCharSet ValidChars;
};

// A whole number (optional sign, at least one digit) from Min to Max.
class TRangeValidator : public TFilterValidator {
public:
    TRangeValidator(long minimum, long maximum);

    bool IsValid(const std::string& input) override;
    void Error(TWindow* owner) override;
    unsigned Transfer(std::string& text, void* buffer, TTransferDirection direction) override;

    long GetMin() const { return Min; }
    long GetMax() const { return Max; }

protected:
    long Min;
    long Max;
};

// The caption of a validator's message: the owner's application name, or
// the program's name.
std::string ValidatorCaption(TWindow* owner);

}  // namespace owl
