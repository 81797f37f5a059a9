#pragma once
// The window of a location table editor: the name box listing every location
// of the table, New and Delete, and the coordinate shown for the chosen name.
// The rules (what is written back, renames, the current entry) are the
// derived dialog's editor's (locedit.h), so they are tested without windows;
// this class shows what they decide and passes the user's actions to them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/apps/trelvun/site/locedit.h"
#include "win/owlext/centrdlg/vdialog.h"

namespace owl {
class TComboBox;
class TModule;
}  // namespace owl

inline constexpr int IDC_LOCATION_NEW = 110, IDC_LOCATION_DELETE = 112, IDC_LOCATION_NAME = 802;

class VLocationDlg : public VDialog, protected VLocationNameView {
public:
    // capacity: the longest name, in characters.
    VLocationDlg(owl::TWindow* parent, owl::TResId resId, uint16_t capacity, owl::TModule* module = nullptr);
    // Opens with this coordinate shown and a new location made there.
    VLocationDlg(owl::TWindow* parent, owl::TResId resId, uint16_t capacity, const VCoordinate& at,
                 owl::TModule* module = nullptr);

    // A dialog whose opening fails says why and closes (Cancel).
    void SetupWindow() override;
    // Keeps the page's projection choice for the opener, then closes.
    void CloseWindow(int retVal = owl::IDCANCEL) override;
    bool Find(owl::TEventInfo& info) override;
    void CmNew();
    void CmDelete();
    void CbnNameChange();
    void NameEdited();

    // The rules of the derived dialog's kind of location.
    virtual VLocationEditor& Editor() = 0;
    owl::TComboBox* NameBox() const { return name_; }
    // The page's projection when the dialog closed, and whether the user
    // chose another or edited the list of definitions.
    uint16_t GetProjectionId() const { return projectionId_; }
    bool IsProjectionChanged() const { return projectionChanged_; }

protected:
    // What the name box keeps of a typed text; all of it by default.
    virtual std::string NameTyped(const std::string& typed) const { return typed; }

    std::string NameText() const override;
    void ShowNames(const std::vector<std::string>& names, int current) override;
    void FocusName() override;
    void EnableDelete(bool on) override;

    owl::TComboBox* name_;

private:
    void CannotOpen(const std::string& why);

    uint16_t capacity_;
    std::optional<VCoordinate> at_;
    bool showing_ = false;  // the list is being refilled: no user choice
    // The name box's text as the user left it: choosing a list entry puts
    // the entry's text in the box before the choice is told.
    std::string entered_;
    uint16_t projectionId_ = 0;
    bool projectionChanged_ = false;
};
