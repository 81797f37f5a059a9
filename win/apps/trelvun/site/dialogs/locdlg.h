#pragma once
// The window of a location table editor: the name box listing every location
// of the table, New and Delete, and the chosen name's coordinate on the
// "Coordinates" tab, the coordinate entry page (any of the user's projection
// definitions, the point kept as WGS84).
// The rules (what is written back, renames, the current entry) are the
// derived dialog's editor's (locedit.h), so they are tested without windows;
// this class shows what they decide and passes the user's actions to them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win/apps/trelvun/site/locedit.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/dialogs/coordpage.h"

namespace owl {
class TComboBox;
class TModule;
}  // namespace owl

inline constexpr int IDC_LOCATION_NEW = 110, IDC_LOCATION_DELETE = 112, IDC_LOCATION_TABS = 801,
                     IDC_LOCATION_NAME = 802;

// What the location rules need of the coordinate entry page.
class VCoordinatePageEntry : public VCoordinateEntry {
public:
    explicit VCoordinatePageEntry(VCoordinateDPage& page) : page_(page) {}
    bool GetCoordinate(VCoordinate& c) override;
    void SetCoordinate(const VCoordinate& c) override { page_.SetCoordinate(c); }
    bool IsModified() const override { return page_.IsModified(); }
    uint16_t GetSelectedProjectionId() const override {
        return static_cast<uint16_t>(page_.GetSelectedProjectionId());
    }
    bool IsProjectionChanged() const override { return page_.IsProjectionChanged(); }

private:
    VCoordinateDPage& page_;
};

class VLocationDlg : public TSftTabsDialog, protected VLocationNameView {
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
    VCoordinateDPage* CoordinatePage() const { return page_; }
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
    TSftTabs* tabs_;
    VCoordinateDPage* page_;
    // What the derived dialog's rules are given as their page.
    VCoordinatePageEntry entry_;

private:
    void CannotOpen(const std::string& why);
    // Tab and Shift+Tab: the next or previous field; false when the focus is
    // in none of them.
    bool MoveFocus(bool forward);

    uint16_t capacity_;
    std::optional<VCoordinate> at_;
    bool showing_ = false;  // the list is being refilled: no user choice
    // The name box's text as the user left it: choosing a list entry puts
    // the entry's text in the box before the choice is told.
    std::string entered_;
    uint16_t projectionId_ = 0;
    bool projectionChanged_ = false;
};
