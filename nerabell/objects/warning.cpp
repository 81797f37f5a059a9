/*
 * Fills names and numbers into string-table texts and asks warning questions on the prompt. Each
 * question gets a place of its own, pushed before it and popped once the answer is in.
 */
#include "nerabell/objects/warning.h"

#include "nerabell/objects/texts.h"
#include "platform/com/bstr.h"

namespace nerabell {

namespace {
constexpr uint32_t kTextWarning = 1003;
constexpr HRESULT kRunCancel = 1;

std::string Replace(std::string text, const std::string& token, const std::string& value) {
    // Only the first token is replaced; without one the text stays as it is.
    const size_t at = text.find(token);
    if (at != std::string::npos)
        text.replace(at, token.size(), value);
    return text;
}
}  // namespace

std::string TextWith(uint32_t id, const std::string& arg) { return Replace(LoadText(id), "%s", arg); }

std::string TextWithNumber(uint32_t id, long number) {
    std::string text = LoadText(id);
    text = Replace(text, "%ld", std::to_string(number));
    return Replace(text, "%d", std::to_string(number));
}

HRESULT AskWarning(IPrompt* prompt, const std::string& text, int32_t buttons) {
    if (!prompt)
        return kRunCancel;
    // Holds the prompt until the answer is in, in case its owner releases it during Run.
    prompt->AddRef();
    prompt->PushPlace();
    prompt->Clear();
    prompt->SetIcon(prompt::kIconWarning);
    prompt->SetTitle(com::Bstr::Copy(com::Utf8ToWide(LoadText(kTextWarning))).Get());
    prompt->AddText(com::Bstr::Copy(com::Utf8ToWide(text)).Get());
    const HRESULT answer = prompt->Run(buttons);
    prompt->PopPlace();
    prompt->Release();
    return answer;
}

}  // namespace nerabell
