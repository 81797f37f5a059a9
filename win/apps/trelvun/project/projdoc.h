#pragma once
// The document of an open project: the parent of the parameters, site,
// control-points and epoch documents. Code reaches the project's data through
// its properties by name; numbers after its own are forwarded to the
// children. It owns the project file (projfile.cpp) and keeps the main
// window's title in step with the project's path and write access.

#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "indep/header/header.h"
#include "platform/ui/filedoc.h"
#include "win/apps/trelvun/epoch/docepoch.h"
#include "win/apps/trelvun/project/paramsdoc.h"
#include "win/apps/trelvun/site/sitedoc.h"

class VProjectHostAbstract;
class VSkyvaneProjectDocument;

// Opens a location table; a table that does not exist yet starts empty and is
// made at the first save.
bool OpenLocationTable(VSiteFileLayerDocument& doc, int mode, const std::string& path);

// The epoch document as a child document: "EpochIterator" (get: fills a
// std::unique_ptr<VEpochIterator>) and "ComputeEpoch" (get: 1 on success).
class VEpochChildDocument : public owl::TDocument {
public:
    VEpochChildDocument(VSkyvaneProjectDocument& parent, VEpochProjectAbstract& project,
                        VEpochUserInterfaceAbstract& ui);
    int NumProperties() override { return VEpochDocument::kPropertyCount; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;
    VEpochDocument& Epochs() { return epochs_; }

private:
    VEpochDocument epochs_;
};

class VSkyvaneProjectDocument : public owl::TFileDocument, private VEpochProjectAbstract {
public:
    enum {
        PrevProperty = NextProperty - 1,
        ParametersDocumentProperty,   // "SkyvaneParametersDocument"
        SiteDocumentProperty,         // "SiteDocument"
        GlobalSiteDocumentProperty,   // "GlobalSiteDocument"
        EpochDocumentProperty,        // "EpochDocument"
        VersionNumberProperty,        // "VersionNumber"
        ProjectionNameProperty,       // "ProjectionName"
        NextProjectProperty,
    };
    static constexpr uint8_t kFileType = 22;
    static constexpr int kProjectionNameSize = 12;

    // controlPointsPath: the shared control-points table.
    VSkyvaneProjectDocument(VProjectHostAbstract& host, std::filesystem::path controlPointsPath);
    ~VSkyvaneProjectDocument() override;

    int NumProperties() override;
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;
    int GetProperty(int index, void* dest, int textLen = 0) override;
    bool SetProperty(int index, const void* src) override;

    bool Open(int mode, const char* path = nullptr) override;
    // For a new project (no path) or one whose path is set: opens the tables
    // and reads the file; false when the project cannot be opened.
    bool InitDocument();
    // The same for a project held in memory: the project file's bytes (read
    // as Load reads the file) and its two tables (empty bytes: a table not
    // made yet), kept by the caller while the project is open. Saves replace
    // them; nothing reaches a disk.
    bool InitDocument(std::string& file, dbase::MemoryTable& sites, dbase::MemoryTable& controlPoints);
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool CanClose() override;
    bool SetDocPath(const std::string& path) override;
    // Whether anything needs saving; computed epochs do not count.
    bool IsProjectDirty();

    VSkyvaneParametersDocument& Parameters() { return *parameters_; }
    VSiteFileLayerDocument& Sites() { return *sites_; }
    VSiteFileLayerDocument& ControlPoints() { return *controlPoints_; }
    VEpochDocument& Epochs() { return epochs_->Epochs(); }
    // The project as the epoch views read it.
    VEpochProjectAbstract& EpochProject() { return *this; }
    const VFileHeader& GetFileHeader() const { return header_; }
    const char* GetProjectionName() const { return projectionName_; }

    // The project file (projfile.cpp). Each shows its own messages.
    bool Save();
    bool Load();

private:
    // VEpochProjectAbstract
    bool GetAlmanac(VAlmanac& almanac) const override;
    VSkyvaneParameters GetComputationParameters() const override;
    bool GetSelectedSite(VEpochSite& site) const override;
    bool GetSelectedControlPoint(VEpochSite& site) const override;
    int GetDopAxis() const override;
    int GetDopPlotTop() const override;
    int GetColorCount() const override;
    std::unique_ptr<VProjectionConversionHelper> GetDisplayProjection() const override;

    static VFileHeader NewFileHeader();
    // The child holding project number `index` and the child's own number.
    owl::TDocument* MapProperty(int index, int& childIndex);
    void UpdateTitle();
    bool CheckHeader();
    bool OpenDocument(std::string* file, dbase::MemoryTable* sites, dbase::MemoryTable* controlPoints);
    // Reads the project file from `bytes` when given, else from its path.
    bool Load(const std::string* bytes);
    bool ReadProjectData(std::istream& in);
    void WriteProjection(std::ostream& out);
    bool ConvertSelectedSite(const std::string& name, const VCoordinate& where);

    VProjectHostAbstract& host_;
    std::filesystem::path controlPointsPath_;
    char projectionName_[kProjectionNameSize] = {};
    std::unique_ptr<VSkyvaneParametersDocument> parameters_;
    std::unique_ptr<VSiteFileLayerDocument> sites_;
    std::unique_ptr<VSiteFileLayerDocument> controlPoints_;
    std::unique_ptr<VEpochChildDocument> epochs_;
    VFileHeader header_ = NewFileHeader();
    bool closing_ = false;
    std::string* memoryFile_ = nullptr;  // the project file of a project held in memory
};
