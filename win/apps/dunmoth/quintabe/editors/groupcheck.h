#pragma once
// The checks a configuration passes before the configuration options dialog
// saves it, and the name it proposes for a new one.

#include <functional>
#include <string>
#include <vector>

// The longest name the dialog's edit takes, and what is read of it.
inline constexpr int kGroupNameEditChars = 8;
inline constexpr int kGroupNameReadChars = 9;

// The name as it is checked and saved: the edit's text without its leading
// blanks, at most kGroupNameReadChars characters.
std::string sGroupNameFromEdit(const std::string& editText);

// 0 when the name may be saved; else the message saying why not (no name, a
// leading digit, a blank).
unsigned uCheckGroupName(const std::string& editText);

// Whether the log (by its name in the dialect's table) sends corrections or
// observations that need the base's position.
bool boIsRtkLog(const std::string& logName, bool plainDialect);

struct VGroupCheckInput {
    std::string editText;
    bool plainDialect = true;
    std::vector<std::string> logNames;  // the Logs page's logs, by their names in the dialect's table
    bool noPosition = false;            // "No Position Information" chosen
    bool fixedKnownPosition = false;    // "Fixed Known Position" chosen
};

struct VGroupCheck {
    unsigned message = 0;      // 0: the configuration may be saved
    unsigned caption = 0;      // the caption's text, when not the program's name
    bool focusName = false;    // the name edit takes the focus
    bool showPosition = false; // the Position tab is shown
};

// The checks of OK in their order: the name, at least one log, a base
// position for RTK logs, a fixed known position for RTCM1819 (plain dialect).
VGroupCheck vCheckGroup(const VGroupCheckInput& input);

// Proposes "Config%02d" names from a counter that only grows: the first
// number whose name `taken` does not know. The program keeps one.
class VGroupNameCounter {
public:
    std::string Propose(const std::function<bool(const std::string&)>& taken);
    static VGroupNameCounter& Program();

private:
    int next_ = 1;
};
