#pragma once
// The "Point Editor" over one site table document: create, rename, move,
// delete the sites and edit each site's obstructions. Every change goes to
// the document's working copy at once; OK commits it, Cancel rolls it back.
// The rules are VSiteEditor's (locedit.h); this window shows them.
//
// Entry for the program: iExecuteSiteDialog (below).

#include <memory>
#include <optional>
#include <string>

#include "win/apps/trelvun/site/dialogs/locdlg.h"
#include "win/apps/trelvun/site/locedit.h"

namespace owl {
class TEdit;
class TModule;
}  // namespace owl

inline constexpr int IDD_SITE = 2;
inline constexpr int IDC_SITE_IMPORT = 103, IDC_SITE_NEW = IDC_LOCATION_NEW, IDC_SITE_DELETE = IDC_LOCATION_DELETE,
                     IDC_SITE_OBSTRUCTIONS = 115, IDC_SITE_NAME = IDC_LOCATION_NAME, IDC_SITE_LATITUDE = 901,
                     IDC_SITE_LONGITUDE = 902, IDC_SITE_HEIGHT = 903;
inline constexpr int kSiteHelpContext = 189;

// The coordinate page: WGS84 latitude and longitude in decimal degrees and
// the ellipsoidal height in metres, each edit checked by its range.
class VGeographicEntry : public VCoordinateEntry {
public:
    VGeographicEntry(owl::TEdit* latitude, owl::TEdit* longitude, owl::TEdit* height)
        : latitude_(latitude), longitude_(longitude), height_(height) {}
    bool GetCoordinate(VCoordinate& c) override;
    void SetCoordinate(const VCoordinate& c) override;
    bool IsModified() const override;
    uint16_t GetSelectedProjectionId() const override { return 0; }
    bool IsProjectionChanged() const override { return false; }

private:
    owl::TEdit *latitude_, *longitude_, *height_;
};

class VSiteDlg : public VLocationDlg {
public:
    VSiteDlg(owl::TWindow* parent, VSiteFileLayerDocument& doc, owl::TModule* module = nullptr);
    // Opens with this coordinate shown and a new site made there.
    VSiteDlg(owl::TWindow* parent, VSiteFileLayerDocument& doc, const VCoordinate& at, owl::TModule* module = nullptr);

    void SetInitialName(const std::string& name) { editor_.SetInitialName(name); }
    void ClearInitialName() { editor_.ClearInitialName(); }

    bool Find(owl::TEventInfo& info) override;
    void CmOk() override;
    void CmCancel() override;
    void CmHelp();
    void CmObstructions();
    void CmImport();

    VSiteEditor& Editor() override { return editor_; }

protected:
    std::string NameTyped(const std::string& typed) const override { return sSiteNameTyped(typed); }

private:
    owl::TEdit *latitude_, *longitude_, *height_;
    VGeographicEntry page_;
    VSiteEditor editor_;
};

void vAddSiteDialogResources(owl::TModule& module);

struct VSiteDialogOptions {
    std::string caption;                // empty: "Point Editor"; "Control Point Editor" for control points
    std::string initialName;            // the site to select when the dialog opens
    std::optional<VCoordinate> newAt;   // make a new site at this coordinate (plan view)
    std::string* selectedByOk = nullptr;  // receives the point OK selected because none was
};

// Runs the Point Editor modally over an open site table document; IDOK or IDCANCEL.
int iExecuteSiteDialog(owl::TWindow* parent, VSiteFileLayerDocument& doc, const VSiteDialogOptions& options = {});
