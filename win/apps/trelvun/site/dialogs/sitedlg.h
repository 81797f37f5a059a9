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
class TModule;
}  // namespace owl

inline constexpr int IDD_SITE = 2;
inline constexpr int IDC_SITE_IMPORT = 103, IDC_SITE_NEW = IDC_LOCATION_NEW, IDC_SITE_DELETE = IDC_LOCATION_DELETE,
                     IDC_SITE_OBSTRUCTIONS = 115, IDC_SITE_NAME = IDC_LOCATION_NAME;
inline constexpr int kSiteHelpContext = 189;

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
    VSiteEditor editor_;
};

void vAddSiteDialogResources(owl::TModule& module);

// The caption of the dialog over the control points, which OK selects none of.
inline constexpr const char* kControlPointEditor = "Control Point Editor";

struct VSiteDialogOptions {
    std::string caption;                // empty: "Point Editor"; kControlPointEditor for control points
    std::string initialName;            // the site to select when the dialog opens
    std::optional<VCoordinate> newAt;   // make a new site at this coordinate (plan view)
    std::string* selectedByOk = nullptr;  // receives the point OK selected because none was
};

// The coordinate page's projection when the dialog closed with OK, for the
// display projection setting.
struct VSiteDialogProjection {
    uint16_t id = 0;
    bool changed = false;
};

// Runs the Point Editor modally over an open site table document; IDOK or
// IDCANCEL. On OK, `projection` (when given) receives the page's choice.
int iExecuteSiteDialog(owl::TWindow* parent, VSiteFileLayerDocument& doc, const VSiteDialogOptions& options = {},
                       VSiteDialogProjection* projection = nullptr);
