/*
 * Puts one question to the user through the prompt and hands back the answer of Run unchanged, a
 * button number typed as HRESULT.
 */
#include "nerabell/objects/promptgroup.h"

#include "platform/com/bstr.h"

namespace nerabell {

HRESULT AskInGroup(IPrompt* prompt, const std::string& title, std::initializer_list<std::string> lines,
                   int32_t buttons) {
    if (!prompt)
        return kAnswerCancel;
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetTitle(com::Bstr::Copy(com::Utf8ToWide(title)).Get());
    prompt->SetIcon(prompt::kIconWarning);
    for (const std::string& line : lines)
        prompt->AddText(com::Bstr::Copy(com::Utf8ToWide(line)).Get());
    // Held in a variable because PopPlace must still run before returning.
    const HRESULT answer = prompt->Run(buttons);
    prompt->PopPlace();
    return answer;
}

}  // namespace nerabell
