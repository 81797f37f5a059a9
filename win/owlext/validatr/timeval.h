#pragma once
// Calendar dates and clock times checked against pictures: a date
// year/month/day, a time hours:minutes[:seconds[.decimals]], and a short
// time hours:minutes between two bounds. Each clears the on-append option.

#include <string>

#include "platform/ui/pictval.h"

class TDateValidator : public owl::TPXPictureValidator {
public:
    explicit TDateValidator(bool autoFill);

    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    // Matches the picture, month 1 to 12, day within the month (leap years).
    bool IsValid(const std::string& input) override;
};

class TTimeValidator : public owl::TPXPictureValidator {
public:
    TTimeValidator(bool autoFill, int decimals, bool secondsOptional);

    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;

private:
    bool DecimalsOk(const std::string& text) const;
    int decimals_;
};

class TShortTimeValidator : public owl::TPXPictureValidator {
public:
    // Bounds as "hh:mm"; null bounds are assertion failures.
    TShortTimeValidator(const char* lowest, const char* highest, bool autoFill);
    TShortTimeValidator(int lowHour, int lowMinute, int highHour, int highMinute, bool autoFill);

    void Error(owl::TWindow* owner) override;
    bool IsValidInput(std::string& input, bool suppressFill) override;
    bool IsValid(const std::string& input) override;

private:
    std::string lowest_;
    std::string highest_;
};

// Month lengths with the Gregorian leap years.
bool boIsValidCalendarDate(int year, int month, int day);
