#pragma once
// The questions the card code asks through the library's prompt, and the
// string-table texts it fills in.

#include <cstdint>
#include <string>

#include "nerabell/core/interfaces.h"

namespace dwq {

// Text `id` with its first "%s" replaced by `arg` (and "%d"/"%ld" by `number`
// when given).
std::string TextWith(uint32_t id, const std::string& arg);
std::string TextWithNumber(uint32_t id, long number);
// A warning group titled "Warning" with `text` and the standard `buttons`
// (nerabell::prompt bits); the pressed button's Run result, or the Cancel
// result when there is no prompt.
HRESULT AskWarning(IPrompt* prompt, const std::string& text, int32_t buttons);

}  // namespace dwq
