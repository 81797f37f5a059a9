#pragma once
// The coordinate entry page: a point kept as WGS84 and shown in one of the
// user's definitions, chosen in a list that carries their unit labels; a
// "LatLon" tab for geographic definitions and an "XY" tab for grids, each
// with the ellipsoidal height. Thin over VCoordinateEntryRules.

#include <memory>
#include <optional>
#include <vector>

#include "win/owlext/sfttabs/tabsdlg.h"
#include "win/project/dialogs/coordsub.h"
#include "win/project/rules/coordrules.h"
#include "win/project/rules/selrules.h"

namespace owl {
class TComboBox;
}  // namespace owl
class TSftTabs;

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
    TSftTabs* Tabs() const { return tabs_; }
    VSftTabsPageCoordinate* Shown() const;
    // The fields of the page in the order the user reads them.
    std::vector<owl::HWND> TabStops() const;
    VCoordinateEntryRules& Rules() { return *rules_; }

private:
    void ShowCoordinate();
    void ProjectionChanged();
    void TellValuePending();
    void TabChosen();
    // The zone typed on the XY tab given to the rules; false when it is no zone.
    bool TakeTypedZone();
    void CmProjections();

    VProjectionFiles files_;
    std::unique_ptr<VProjMessenger> messenger_;
    std::unique_ptr<VCoordinateEntryRules> rules_;
    owl::TComboBox* combo_;
    TSftTabs* tabs_;
    VCoordinateLatLonDPage* latlon_;
    VCoordinateXYDPage* xy_;
};
