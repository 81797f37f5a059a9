#pragma once
// How a log of a configuration is output: the settings a newly picked log
// starts with, the checks of a typed output period, and the texts the log
// tables show for a destination and an interval.

#include <cstdint>
#include <string>

// Where a log goes (the record's port) and when (its trigger).
enum : int32_t { kPortCom1 = 1, kPortCom2 = 2, kPortDataCard = 3 };
enum : int32_t { kTriggerOnChange = 0, kTriggerOnTime = 1 };

struct VLogDefaultOutput {
    int32_t trigger = kTriggerOnChange;
    double period = 0;  // seconds
    int32_t port = kPortDataCard;
};

// The output a log of the dialect's table starts with when it is picked; the
// offset is always 0. An index outside the dialect's table gives all zeros.
VLogDefaultOutput vDefaultLogOutput(bool plainDialect, int logIndex);

// The periods the interval picker offers, shortest first.
inline constexpr const char* kPeriodChoices[] = {"0.1", "0.5", "1",   "2",   "5",    "10",   "15",
                                                 "20",  "30",  "60",  "300", "900",  "1800", "3600"};

// The period check when the period field is left: 0 when the text is a
// period the receiver takes, else the message to show and the text that
// replaces the field's.
struct VPeriodCheck {
    unsigned message = 0;
    std::string replacement;
};
VPeriodCheck vCheckPeriodText(const std::string& text);

// The period as the interval picker first shows it: two decimals with a
// fraction, else whole.
std::string sPeriodText(double period);

// The texts of a log's destination and interval in the log tables. A port or
// trigger without a text shows `unknown` (empty in the configuration's
// table, "?" in the schedule's).
std::string sDestinationText(int32_t port, const std::string& unknown = {});
std::string sIntervalText(int32_t trigger, double period, const std::string& unknown = {});
