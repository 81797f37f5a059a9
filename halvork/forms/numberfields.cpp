/*
 * Converts the editor's numbers independently of the user's locale and holds numeric edits within
 * their ranges. LimitNumericField reads the edit with ReadIntegerText or ReadRealText, then either
 * remembers its text in `lastAccepted` or puts the remembered one back.
 */
#include "halvork/forms/numberfields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "classlib/base/clocale.h"

#include "platform/ui/vcl/controls.h"

namespace halvork {

namespace {
// Indexed by the enumerator's value, so a new LimitedField needs a larger array.
std::array<std::string, 8> lastAccepted;  // one per LimitedField
}  // namespace

double TextToNumber(const std::string& text)
{
    NCLocaleScope c;
    const double value = std::strtod(text.c_str(), nullptr);
    return static_cast<double>(static_cast<float>(value));
}

std::string FormatWithDot(const char* format, double value)
{
    // Longer results are cut to 63 characters.
    char buffer[64];
    {
        NCLocaleScope c;
        std::snprintf(buffer, sizeof buffer, format, value);
    }
    std::string text = buffer;
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

bool ReadIntegerText(const std::string& text, int& value)
{
    value = 0;
    if (text.empty())
        return true;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Checked after each digit, so `v` cannot overflow however long the text: "1000000000" is
        // read, "1000000001" refused, with `value` left at 0.
        if (v > 1000000000)
            return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ReadRealText(const std::string& text, double& value)
{
    value = text.empty() || text == "-" || text == "+" ? 0 : TextToNumber(text);
    return true;
}

double DmsTextToDegrees(const std::string& degrees, const std::string& minutes, const std::string& seconds)
{
    // For example 30, 15 and 36 give 30 + (15 + 0.6) / 60 = 30.26.
    return TextToNumber(degrees) + (TextToNumber(minutes) + TextToNumber(seconds) / 60) / 60;
}

void LimitNumericField(vcl::TEdit& edit, LimitedField field, bool integer, double minimum, double maximum)
{
    std::string& last = lastAccepted[static_cast<size_t>(field)];
    double value = 0;
    bool readable;
    if (integer) {
        int v = 0;
        readable = ReadIntegerText(edit.Text(), v);
        value = v;
    } else {
        readable = ReadRealText(edit.Text(), value);
    }
    if (!readable || value < minimum || value > maximum) {
        const int caret = edit.SelStart();
        // A copy, because the nested run started by SetText assigns `last` itself.
        const std::string back = last;
        edit.SetText(back);  // runs this again, on an accepted text
        // The restored text may be shorter: going back from "901" to "90" moves a caret at 3 to 2.
        edit.SetSelStart(std::min<int>(caret, static_cast<int>(back.size())));
    }
    last = edit.Text();
}

void SelectByValue(vcl::TComboBox& list, double value)
{
    // The match is by text, so 2 is looked for as "2.0".
    const int found = list.FindExactString(FormatWithDot("%.1f", value));
    list.SetItemIndex(found >= 0 ? found : 0);
}

int ListIndexOfText(const vcl::TComboBox& list) { return list.FindExactString(list.Text()); }

}  // namespace halvork
