#pragma once
// The two tabs of the coordinate entry page: latitude and longitude for a
// geographic definition, easting and northing for a grid, each with the
// ellipsoidal height. A tab keeps the coordinate it shows and tells which
// parts the user typed over.

#include <optional>
#include <string>

#include "indep/project/coordinate.h"
#include "win/owlext/combo/vedit.h"
#include "win/owlext/sfttabs/tabsdlg.h"

namespace owl {
class TEdit;
}  // namespace owl
class TSftTabs;
class VDMSDPage;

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

class VSftTabsPageCoordinate : public TSftTabsPage {
public:
    VSftTabsPageCoordinate(owl::TWindow* parent, int resId, bool showHeight, owl::TModule* module = nullptr);
    void SetupWindow() override;
    owl::TResult DefaultProcessing(owl::TMsgId msg, owl::TParam1 p1, owl::TParam2 p2) override;

    // The coordinate shown, with the parts the user typed over read back.
    virtual VCoordinate GetCoordinate() const;
    virtual void SetCoordinate(const VCoordinate& c);
    virtual bool IsModified() const;
    // The shown coordinate as typed; nullopt when nothing was changed.
    std::optional<VCoordinate> Typed() const;
    // Both tabs show their unit in the list of definitions, not on the tab.
    virtual void SetUnitLabel(const char*) {}
    // Disabled, the height is read-only and greyed, and so is the position.
    virtual void EnableControls(bool enable);
    // A value may still need checking: the parent hears WM_CHILDINVALID
    // with the page's id. The tabs check on closing instead.
    virtual void EvValidatePending();
    // The page's window and its controls on or off; the window layer sends
    // no enable message, so this is where the page hears of the change.
    void Enable(bool enable);

    VHeightEdit* Height() const { return height_; }

protected:
    virtual void SetupOwnControls() {}
    virtual void ShowPosition(const VCoordinate& c) = 0;

private:
    bool showHeight_;
    VHeightEdit* height_;
    VCoordinate shown_;
    std::string shownHeight_;
};

class VCoordinateLatLonDPage : public VSftTabsPageCoordinate {
public:
    VCoordinateLatLonDPage(owl::TWindow* parent, bool showHeight, owl::TModule* module = nullptr);
    VCoordinate GetCoordinate() const override;
    bool IsModified() const override;
    void EnableControls(bool enable) override;
    void EvValidatePending() override {}
    VDMSDPage* Latitude() const { return latitude_; }
    VDMSDPage* Longitude() const { return longitude_; }

protected:
    void SetupOwnControls() override;
    void ShowPosition(const VCoordinate& c) override;

private:
    TSftTabs* latitudeTabs_;
    TSftTabs* longitudeTabs_;
    VDMSDPage* latitude_;
    VDMSDPage* longitude_;
};

class VCoordinateXYDPage : public VSftTabsPageCoordinate {
public:
    VCoordinateXYDPage(owl::TWindow* parent, bool showHeight, owl::TModule* module = nullptr);
    VCoordinate GetCoordinate() const override;
    bool IsModified() const override;
    void EnableControls(bool enable) override;
    void EvValidatePending() override {}
    owl::TEdit* Easting() const { return easting_; }
    owl::TEdit* Northing() const { return northing_; }
    // The UTM zone of a definition whose zone follows the position ("32N"),
    // which the user may type over; "" hides it.
    void ShowZone(const std::string& zone);
    bool IsZoneShown() const { return !shownZone_.empty(); }
    bool IsZoneModified() const;
    owl::TEdit* Zone() const { return zone_; }

protected:
    void ShowPosition(const VCoordinate& c) override;
    void SetupOwnControls() override;

private:
    owl::TEdit* easting_;
    owl::TEdit* northing_;
    owl::TEdit* zone_;
    std::string shownEasting_, shownNorthing_, shownZone_;
};
