#pragma once
// The library's progress and question window. Operations stack groups on it
// (title, icon, text lines, progress bars, buttons); a group shows what the
// group outside it showed plus what it adds, and popping it brings the outer
// one back. The window sizes itself to its content, centres itself over its
// parent and hides when the last group is popped.
//
// Every Run waits for its own buttons in a loop of its own, also when it is
// called from inside another Run's loop, so a nested question is asked and
// answered, never answered with an earlier reply.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nerabell/core/interfaces.h"
#include "nerabell/ui/sdialog.h"
#include "platform/com/ptr.h"

namespace nerabell {

// The text a bar shows: " 7%", "25%", "100%".
std::string PercentText(int32_t value, int32_t minimum, int32_t maximum);
// Run's result for a button's value; E_FAIL for a value of no standard button.
HRESULT RunResultOf(int32_t value);

class CPrompt final : public IPrompt, public SDialog {
public:
    // `focus` gets the keyboard focus when the prompt hides (may be null).
    CPrompt(owl::TWindow* parent, owl::TWindow* focus);
    ~CPrompt() override;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT PushPlace() override;
    HRESULT PopPlace() override;
    HRESULT AddText(LPCOLESTR text) override;
    HRESULT SetText(LPCOLESTR text) override;
    HRESULT AddProgress(int32_t maximum) override;
    HRESULT SetProgress(int32_t value) override;
    HRESULT AddButton(LPCOLESTR caption, IResponse* response, int32_t value) override;
    HRESULT Run(int32_t buttons) override;
    HRESULT AddTextItem(LPCOLESTR text, PromptItem* item) override;
    HRESULT SetItemText(LPCOLESTR text, PromptItem item) override;
    HRESULT AddProgressItem(int32_t maximum, PromptItem* item) override;
    HRESULT SetItemProgress(int32_t value, PromptItem item) override;
    HRESULT SetHook(IButtonHook* hook) override;
    HRESULT ClearButtons() override;
    HRESULT Hide() override;
    HRESULT Show() override;
    HRESULT SetTitle(LPCOLESTR title) override;
    HRESULT SetIcon(int32_t kind) override;
    HRESULT Clear() override;

    // What the innermost group shows, oldest first (empty without a group).
    size_t Depth() const { return groups_.size(); }
    std::vector<std::string> Lines() const;
    // The lines of every group, the outermost first.
    std::vector<std::string> AllLines() const;
    std::vector<std::string> BarTexts() const;
    std::vector<std::string> ButtonCaptions() const;
    std::string Title() const;
    // Clicks the innermost group's button with that caption; false when none has it.
    bool Press(const std::string& caption);

protected:
    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;

private:
    class Line;
    class Bar;
    class Button;
    struct Group;

    HRESULT Check() const;
    HRESULT AddLine(std::u16string_view text, PromptItem* item);
    HRESULT AddBar(int32_t maximum, PromptItem* item);
    void Layout();
    void DestroyControl(owl::TWindow* control);

    owl::TWindow* focus_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::map<PromptItem, owl::TWindow*> items_;
    PromptItem nextItem_ = 1;
    int buttonW_ = 0, buttonH_ = 0;
    int rememberedW_ = 0, rememberedH_ = 0;
    bool shown_ = true;
    bool pumping_ = false;
    int32_t refs_ = 0;
    bool destroying_ = false;
    owl::HWND icon_ = nullptr;
};

}  // namespace nerabell
