#pragma once
// What the editors' windows share: their message boxes (texts from the
// string table, the program's name as caption unless one is given) and
// their help topics.

#include <string>

#include "platform/os/registry.h"
#include "platform/os/winuser.h"

namespace owl {
class TModule;
class TWindow;
}  // namespace owl

// The box's answer. text: a string-table number; arg fills its "%s".
int iEditorMessage(owl::TWindow* owner, unsigned textId, unsigned style = os::MB_OK | os::MB_ICONEXCLAMATION,
                   unsigned captionId = 0, const std::string& arg = {});
// Topic `context` of the program's help file, in its second window when asked.
void vEditorHelp(owl::TWindow* owner, unsigned long context, bool secondWindow = true);
// The editors' texts that the module's table lacks (column titles and tabs are read from it).
void vAddEditorStrings(owl::TModule& module);
// Stores the receiver type chosen (the "ConfigType" that selects the dialect).
void vWriteConfigType(const os::RegistryStore& registry, int type);
