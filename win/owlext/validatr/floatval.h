#pragma once
// A decimal number with a bounded number of decimals, within a closed range.

#include "platform/ui/filtval.h"

class TFloatValidator : public owl::TFilterValidator {
public:
    // decimals: digits allowed after the point, -1 for free form (any number
    // of decimals and an exponent). Bounds beyond +-1e10 force free form.
    TFloatValidator(double minimum, double maximum, int decimals);
    explicit TFloatValidator(int decimals);

    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;
    // With the transfer option: the text as an 8-byte double.
    unsigned Transfer(std::string& text, void* buffer, owl::TTransferDirection direction) override;

    double GetMin() const { return min_; }
    double GetMax() const { return max_; }
    int GetDecimals() const { return decimals_; }
    // The bound as Error shows it.
    std::string BoundText(double bound) const;

    enum class Scan { Rejected, Incomplete, Complete };
    // Sign, digits, point, digits, exponent: how far the text is a number.
    static Scan ScanNumber(const std::string& text);

private:
    void AdjustCharSet(bool minimumGiven);

    double min_ = 0;
    double max_ = 0;
    int decimals_;
    bool rangeGiven_;
};
