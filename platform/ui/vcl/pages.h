#pragma once
// A page control: a row of tabs, one per visible sheet, over the area in
// which the active sheet's controls show. The sheets' controls are the
// form's (placed in form pixels) and are registered with their sheet, which
// shows them while it is the active page and hides them otherwise.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/vcl/controls.h"

namespace vcl {

class TPageControl;

class TTabSheet {
public:
    const std::string& Caption() const { return caption_; }
    // The control shows while this sheet is the active page.
    void Add(owl::TWindow* control);
    // A control of the sheet shown or hidden by the form: a hidden one
    // stays hidden while the sheet is the active page.
    void ShowControl(owl::TWindow* control, bool show);
    bool TabVisible() const { return tabVisible_; }
    // A hidden tab's sheet cannot be the active page; hiding the active
    // page activates the first visible one.
    void SetTabVisible(bool visible);

private:
    friend class TPageControl;
    TTabSheet(TPageControl* owner, std::string caption) : owner_(owner), caption_(std::move(caption)) {}
    void ShowControls(bool show);

    TPageControl* owner_;
    std::string caption_;
    bool tabVisible_ = true;
    std::vector<owl::TWindow*> controls_;
    std::set<owl::TWindow*> hidden_;
};

class TPageControl : public owl::TWindow {
public:
    TPageControl(TForm* form, int id, int x, int y, int w, int h);
    ~TPageControl() override;

    TTabSheet* AddSheet(const std::string& caption);
    TTabSheet* ActivePage() const { return active_; }
    // From code: fires nothing (as selecting a list item).
    void SetActivePage(TTabSheet* sheet);
    // The captions of the visible tabs, in order.
    std::vector<std::string> TabCaptions() const;
    // As the user's choice of the visible tab at `index`: fires OnChange.
    void SelectTab(int index);
    TNotifyEvent OnChange;

    void SetupWindow() override;

protected:
    owl::HWND CreateHandle(owl::HWND parentHandle) override;

private:
    friend class TTabSheet;
    std::vector<TTabSheet*> VisibleSheets() const;
    void Rebuild();

    std::vector<std::unique_ptr<TTabSheet>> sheets_;
    TTabSheet* active_ = nullptr;
    bool rebuilding_ = false;
};

}  // namespace vcl
