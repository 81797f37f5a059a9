#pragma once
// The coordinate entry page: a point kept as WGS84 and shown in one of the
// user's definitions, chosen in a list that carries their unit labels; a
// "LatLon" tab for geographic definitions and an "XY" tab for grids, each
// with the ellipsoidal height. Thin over VCoordinateEntryRules.

#include <memory>
#include <optional>

#include "win/owlext/combo/vedit.h"
#include "win/owlext/dlgpdms/dlgpdms.h"
#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/rules/coordrules.h"
#include "win/project/rules/selrules.h"

namespace owl {
class TComboBox;
class TEdit;
}  // namespace owl
class TSftTabs;

// Sent up to the dialog that embeds the page after each character typed
// into the height.
inline constexpr owl::TMsgId WM_COORDINATE_EDITED = 2238;

// The height: checked when the focus leaves it (VEdit), and telling its
// page after every character.
class VHeightEdit : public VEdit {
public:
    using VEdit::VEdit;
    void SetupWindow() override;
    // The edit took a character: the parent hears WM_COORDINATE_EDITED.
    void TellEdited();
};

// The two tabs of the page.
class VCoordinateSubPage : public TSftTabsPage {
public:
    VCoordinateSubPage(owl::TWindow* parent, bool geographic, bool showHeight, owl::TModule* module = nullptr);
    void SetupWindow() override;
    void Show(const VCoordinate& c);
    // The shown coordinate as typed; nullopt when nothing was changed.
    std::optional<VCoordinate> Typed() const;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;
    VHeightEdit* Height() const { return height_; }
    owl::TEdit* Easting() const { return easting_; }
    owl::TEdit* Northing() const { return northing_; }
    VDMSDPage* Latitude() const { return latitude_; }
    VDMSDPage* Longitude() const { return longitude_; }

private:
    bool geographic_;
    bool showHeight_;
    VHeightEdit* height_;
    owl::TEdit* easting_ = nullptr;
    owl::TEdit* northing_ = nullptr;
    TSftTabs* latitudeTabs_ = nullptr;
    TSftTabs* longitudeTabs_ = nullptr;
    VDMSDPage* latitude_ = nullptr;
    VDMSDPage* longitude_ = nullptr;
    VCoordinate shown_;
    std::string shownTexts_[3];
};

class VCoordinateDPage : public TSftTabsPage {
public:
    // Over the running program's files and its PROJECTIONID setting.
    VCoordinateDPage(owl::TWindow* parent, bool showHeight, owl::TModule* module = nullptr);
    VCoordinateDPage(owl::TWindow* parent, bool showHeight, VProjectionFiles files, int16_t configuredId,
                     owl::TModule* module = nullptr);
    ~VCoordinateDPage() override;

    void SetupWindow() override;
    owl::TResult EvCommand(unsigned id, owl::HWND control, unsigned notifyCode) override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

    void SetCoordinate(const VCoordinate& wgs84);
    bool GetCoordinate(VCoordinate* out);
    bool IsModified();
    bool IsProjectionChanged() const { return rules_->IsProjectionChanged(); }
    int16_t GetSelectedProjectionId() const { return rules_->CurrentId(); }

    owl::TComboBox* Projections() const { return combo_; }
    VCoordinateSubPage* Shown() const;
    VCoordinateEntryRules& Rules() { return *rules_; }

private:
    void ShowCoordinate();
    void ProjectionChanged();
    void CmProjections();

    VProjectionFiles files_;
    std::unique_ptr<VProjMessenger> messenger_;
    std::unique_ptr<VCoordinateEntryRules> rules_;
    owl::TComboBox* combo_;
    TSftTabs* tabs_;
    VCoordinateSubPage* latlon_;
    VCoordinateSubPage* xy_;
};
