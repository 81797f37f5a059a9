#pragma once
// The editor's numbers: reading a text as the C library's decimal
// conversion does (in single precision, as stored), formatting list items,
// and the limiter that sets a numeric edit back to its last accepted text.

#include <string>

namespace vcl {
class TEdit;
class TComboBox;
}

namespace halvork {

// The longest leading decimal number of `text` (0 when none), rounded to
// single precision: "0.1" gives 0.100000001490116, "12abc" 12.
double TextToNumber(const std::string& text);
// printf-style `format` with one double, locale-free, commas made dots.
std::string FormatWithDot(const char* format, double value);
// An integer field: empty reads 0; a sign or any non-digit is unreadable.
bool ReadIntegerText(const std::string& text, int& value);
// A real field: empty, "-" or "+" read 0; otherwise TextToNumber.
bool ReadRealText(const std::string& text, double& value);
// degrees + (minutes + seconds / 60) / 60, each text read with TextToNumber
// (an empty text is 0): the whole angle a position's three edits show.
double DmsTextToDegrees(const std::string& degrees, const std::string& minutes, const std::string& seconds);
// Selects the list item written as `value` with "%.1f", else the first.
void SelectByValue(vcl::TComboBox& list, double value);
// The position of the list's text among its items (-1: none).
int ListIndexOfText(const vcl::TComboBox& list);

// The last accepted texts of the limited fields, kept by the library from
// one window to the next.
enum class LimitedField { AntennaHeight, LatDegrees, LatMinutes, LatSeconds, LonDegrees, LonMinutes, LonSeconds,
                          EllHeight };
// Sets `edit` back to the field's last accepted text (caret kept) when it
// does not read within [minimum, maximum]; then its text is the last accepted.
void LimitNumericField(vcl::TEdit& edit, LimitedField field, bool integer, double minimum, double maximum);

}  // namespace halvork
