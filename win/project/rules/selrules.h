#pragma once
// The projection selection dialog without its window: the five record files
// opened, the user's definitions listed, Add from a template, Edit, Delete
// with its cascade, and OK, which saves the user's datum and definition files
// together (both written to temporary files, then renamed). A user file that
// exists but cannot be read is refused with a message naming it and never
// replaced. Cancel writes nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "indep/project/projdef.h"
#include "indep/project/projlink.h"
#include "indep/project/projtype.h"
#include "win/project/rules/datumrules.h"
#include "win/project/rules/prjtexts.h"

// Where the record files are: the shipped ones (ellipsoids, types,
// templates, datum templates, zone files) and the user's datums, definitions
// and local-grid point files.
struct VProjectionFolders {
    std::string system;
    std::string user;
    static VProjectionFolders Same(const std::string& folder) { return {folder, folder}; }
};

class VProjectionSelectionRules;

// What the selection opens.
class VSelectionDialogs {
public:
    virtual ~VSelectionDialogs() = default;
    // The templates dialog; true with the chosen projection type.
    virtual bool ChooseTemplate(const VProjectionDefManager& templates, bool projectedOnly, int16_t* type) = 0;
    virtual bool EditDefinition(VProjectionSelectionRules& owner, int16_t editType, VProjectionDef& definition) = 0;
    virtual bool EditLocalGrid(VProjectionSelectionRules& owner, VProjectionLinkManager& links,
                               VLocalGridFileMgr& file) = 0;
};

// The rows of the templates dialog: flagged templates (not geographic ones
// with projectedOnly), with their projection type as item data.
struct VTemplateTypeRow {
    std::string text;
    int16_t type;
};
std::vector<VTemplateTypeRow> ProjectionTemplateRows(const VProjectionDefManager& templates, bool projectedOnly);

// Writes both user files or neither: each is written beside its target
// first, then both are renamed over their targets. On failure `failedName`
// receives the bare name of the file that could not be written.
bool SaveUserFilesTogether(const VDatumManager& datums, const VProjectionDefManager& definitions,
                           std::string* failedName);

class VProjectionSelectionRules {
public:
    // Opens the record files; a file it cannot do without is reported and
    // raised as VXInvalidFile.
    VProjectionSelectionRules(const VProjectionFolders& folders, int16_t selectedId, bool projectedOnly,
                              VProjMessenger& messenger);

    // The dialog's set-up: the list (with its questions) and the datums'
    // ellipsoids checked.
    void Setup();

    struct Row {
        std::string text;
        int16_t id;
    };
    const std::vector<Row>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row) { selected_ = row; }
    bool OkEnabled() const { return !rows_.empty(); }
    bool DeleteEnabled() const { return !rows_.empty(); }
    bool AddEnabled() const { return templatesAvailable_; }
    bool EditEnabled() const { return !rows_.empty() && templatesAvailable_; }

    void Add(VSelectionDialogs& dialogs);
    void Edit(VSelectionDialogs& dialogs);
    void Delete();
    // OK: false keeps the dialog open (nothing lost, the user may retry).
    bool Ok();

    int16_t GetSelectedId() const { return selectedId_; }
    bool IsListChanged() const { return listChanged_; }

    const VProjectionFolders& Folders() const { return folders_; }
    VEllipsoidManager& Ellipsoids() { return *ellipsoids_; }
    VDatumManager& Datums() { return *datums_; }
    VProjectionDefManager& Definitions() { return *definitions_; }
    VProjectionDefManager& Templates() { return *templates_; }
    VLocalGridProjMgr& LocalGrids() { return *grids_; }

private:
    void FillList(bool messages);
    void RefreshAndSelect(const VProjectionDef& def);
    bool RunEditor(VSelectionDialogs& dialogs, int16_t editType, VProjectionDef& def, bool isNew,
                   VLocalGridFileMgr** file);
    bool SaveChanges();

    VProjectionFolders folders_;
    VProjMessenger& messenger_;
    bool projectedOnly_;
    int16_t selectedId_;
    bool templatesAvailable_ = true;
    bool listChanged_ = false;
    std::unique_ptr<VEllipsoidManager> ellipsoids_;
    std::unique_ptr<VProjectionTypeManager> types_;
    std::unique_ptr<VProjectionDefManager> templates_;
    std::unique_ptr<VDatumManager> datums_;
    std::unique_ptr<VProjectionDefManager> definitions_;
    std::unique_ptr<VLocalGridProjMgr> grids_;
    std::vector<Row> rows_;
    int selected_ = -1;
};
