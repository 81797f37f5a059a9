#pragma once
// The date and time-span header lines of the epoch tables, plots and
// printouts, in the time system the user chose.

#include "platform/os/stringtable.h"
#include "win/apps/trelvun/epoch/skyparams.h"

class VTimeHelper {
public:
    // The labels come from `module`'s string table, or the program's.
    explicit VTimeHelper(const VSkyvaneParameters& parameters, HINSTANCE module = nullptr);

    // Each writes into buffer, which must hold at least 79 characters.
    // "Date:" label, the begin's date and the time system.
    void FormatDateLine(char* buffer, int size) const;
    // The begin's date and the time system.
    void FormatDate(char* buffer, int size) const;
    // "Time:" label, "From ", the begin's and end's times of day.
    void FormatTimeLine(char* buffer, int size) const;
    // The begin's time of day, " to ", the end's.
    void FormatTimes(char* buffer, int size) const;

private:
    std::string Label(uint32_t id) const;
    std::string DateText() const;
    std::string TimesText() const;
    static void Write(const std::string& text, char* buffer, int size);

    const VSkyvaneParameters& parameters_;
    HINSTANCE module_;
};
