#pragma once
// The clipboard, for text.

#include <string>

namespace owl {

bool SetClipboardText(const std::string& text);
bool GetClipboardText(std::string& text);

}  // namespace owl
