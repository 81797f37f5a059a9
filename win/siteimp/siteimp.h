#pragma once
// Importing candidate points into a destination: names made valid, the
// duplicate-name driver, the site table destination and the source that
// reads the current project.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "indep/siteimp/sitebrowse.h"
#include "platform/ui/filtval.h"

namespace owl {
class TDocument;
}
class VLocationIterator;

class VSiteImportDestinationAbstract {
public:
    virtual ~VSiteImportDestinationAbstract() = default;
    // Imports every candidate in order; the number actually stored.
    virtual int Import(const std::vector<VSiteImportData>& candidates) = 0;
    // The valid form of source in target; its length before the cut to
    // MaxNameLength.
    virtual int MakeValidName(const std::string& source, std::string& target) const;
    virtual int MaxNameLength() const = 0;
    // The validator of the Duplicate Point dialog's name edit; none by default.
    virtual std::unique_ptr<owl::TValidator> CreateNameValidator() const { return nullptr; }
    virtual bool Exists(const std::string& name) = 0;
};

// The characters a site name may hold: blank to "~" without "/", "(", ")",
// "<", ">" and ",".
class VSiteNameValidator : public owl::TFilterValidator {
public:
    VSiteNameValidator();
};

// Writes into a site table document through its "Add" and "GetLocation".
class VSiteImportDestSkyvaneDB : public VSiteImportDestinationAbstract {
public:
    explicit VSiteImportDestSkyvaneDB(owl::TDocument& doc) : doc_(doc) {}
    int Import(const std::vector<VSiteImportData>& candidates) override;
    int MaxNameLength() const override { return 16; }
    std::unique_ptr<owl::TValidator> CreateNameValidator() const override;
    bool Exists(const std::string& name) override;

private:
    owl::TDocument& doc_;
};

// What the Duplicate Point dialog answers for a candidate.
struct VDuplicateAnswer {
    enum Result { Rename = 1, Skip = 2, CancelAll = 102 } result = Skip;
    std::string name;  // with Rename
};
using VDuplicateAsker = std::function<VDuplicateAnswer(const VSiteImportData& candidate, bool emptyName)>;

// Resolves empty, existing and repeated names through the asker; false when
// the user cancelled the whole import (the list is then emptied).
bool vRunSiteImportDriver(std::vector<VSiteImportData>& candidates, VSiteImportDestinationAbstract& destination,
                          const VDuplicateAsker& ask);

// The sites of the active project, through its site document.
class VSiteBrowserSkyvaneProjectBridge : public VSiteBrowserAbstractBridge {
public:
    explicit VSiteBrowserSkyvaneProjectBridge(owl::TDocument* project);
    ~VSiteBrowserSkyvaneProjectBridge() override;
    bool IsValid() override;
    VSiteImportData Current() override;
    void First() override;

private:
    std::unique_ptr<VLocationIterator> iterator_;
};

// The source type rows the dialog offers.
std::vector<VSiteImportTypeTable> SiteImportTypeTable(owl::TDocument* activeProject, bool controlPointMode,
                                                    const std::string& programFolder);

// Set by the main window's client while the control-point table itself is
// edited: the import then does not offer that table as a source.
void SetControlPointMode(bool on);
bool GetControlPointMode();

// The project the import may offer as "Current project": whatever the
// installed source answers (the main window's open project), else none.
void SetActiveProjectSource(std::function<owl::TDocument*()> source);
owl::TDocument* GetActiveProjectDocument();
