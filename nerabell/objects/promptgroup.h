#pragma once
// One question or notice in a group of its own on the library's prompt:
// title, warning icon, text lines and the standard buttons; the group is
// closed again before the answer is returned.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "nerabell/core/interfaces.h"

namespace nerabell {

// Run's answers for the standard buttons (prompt::kStandardButtons).
inline constexpr HRESULT kAnswerOk = 0;
inline constexpr HRESULT kAnswerCancel = 1;
inline constexpr HRESULT kAnswerYes = 5;
inline constexpr HRESULT kAnswerNo = 6;

// Shows the texts (UTF-8) with `buttons` (prompt::k… bits) and returns the
// answer; without a prompt nobody can answer, so the result is Cancel.
HRESULT AskInGroup(IPrompt* prompt, const std::string& title, std::initializer_list<std::string> lines,
                   int32_t buttons);

}  // namespace nerabell
