#pragma once
// A warning question on the library's prompt, and string-table texts with
// their "%s" or number filled in.

#include <cstdint>
#include <string>

#include "nerabell/core/interfaces.h"

namespace nerabell {

// Text `id` with its first "%s" replaced by `arg` (and "%d"/"%ld" by `number`
// when given).
std::string TextWith(uint32_t id, const std::string& arg);
std::string TextWithNumber(uint32_t id, long number);
// A warning group titled "Warning" with `text` and the standard `buttons`
// (nerabell::prompt bits); the pressed button's Run result, or the Cancel
// result when there is no prompt.
HRESULT AskWarning(IPrompt* prompt, const std::string& text, int32_t buttons);

}  // namespace nerabell
