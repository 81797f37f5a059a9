#pragma once
// Help: the program's help is opened when it is installed; otherwise the user
// is told that help is not installed. The engine can be replaced (tests).

#include <functional>
#include <string>

namespace owl {

class TWindow;

enum : unsigned { HELP_CONTEXT = 0x1, HELP_QUIT = 0x2, HELP_CONTENTS = 0x3, HELP_HELPONHELP = 0x4,
                  HELP_PARTIALKEY = 0x105 };

using THelpEngine = std::function<bool(TWindow* owner, const std::string& file, unsigned command, unsigned long data)>;

// The help call of the system; the result of the engine.
bool WinHelp(TWindow* owner, const std::string& file, unsigned command, unsigned long data);
// Replaces the engine; returns the previous one. An empty engine restores the default.
THelpEngine SetHelpEngine(THelpEngine engine);

}  // namespace owl
