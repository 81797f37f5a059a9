/*
 * Declares the storage of local-grid control points: one manager per file, an iterator that walks
 * a manager's points, and a list that holds the managers by definition id. Load a manager before
 * reading its points, or let the iterator do so. Changes reach the disk only through Write, Save
 * or SaveAll.
 */
#pragma once
// Local-grid control point files ("LGR" + five-digit definition id + ".GRD"
// in the system folder): the per-definition manager, its iterator and the
// list of managers kept while definitions are edited.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/localgrd/lgrid.h"
#include "indep/project/projdef.h"

// Owns copies of the points and of the definition, so later changes to the caller's definition
// need AssignDefinition.
class VLocalGridFileMgr {
public:
    // The file lives in `systemFolder`; without one, where the directory
    // server keeps the system files the user adds.
    VLocalGridFileMgr(const VProjectionDef& definition, bool isNew, const std::string& systemFolder = {});

    bool Load();
    bool Write();
    bool Save();
    void MarkModified();
    void LoadPoints(VLocalGridIterAbstract* points);
    bool GetParams(VLocalGridParams* params) const;
    void SetParams(const VLocalGridParams& params);
    void SetDefinitionId(int16_t id);

    VProjectionDef* GetProjectionDef() { return definition_.get(); }
    const VProjectionDef* GetProjectionDef() const { return definition_.get(); }
    int16_t GetDefinitionId() const { return definitionId_; }
    const std::string& GetPath() const { return path_; }
    bool IsModified() const { return modified_; }
    bool HasParameters() const { return parametersSet_; }
    bool IsEmpty() const { return points_.empty(); }
    std::size_t GetPointCount() const { return points_.size(); }
    // Throws std::out_of_range past the end. The reference lasts until the points are cleared or
    // loaded anew.
    const VLocalGridCoord& GetPoint(std::size_t i) const { return *points_.at(i); }
    void AssignDefinition(const VProjectionDef& definition);

    static std::string FileName(int16_t id);

private:
    std::string PathOf(int16_t id) const;

    std::vector<std::unique_ptr<VLocalGridCoord>> points_;
    // Its own id may differ from definitionId_, which alone decides the path and the id written to
    // the file.
    std::unique_ptr<VProjectionDef> definition_;
    std::string folder_;
    std::string path_;
    bool modified_ = false;
    // Also true for a new manager or one filled by LoadPoints, which keeps Load from replacing
    // those points with the file's.
    bool loaded_ = false;
    bool parametersSet_ = false;
    int16_t definitionId_ = 0;
};

// Loads the manager if needed and refers to it without owning it, so the manager must outlive the
// iterator.
class VLocalGridIterFile : public VLocalGridIterAbstract {
public:
    explicit VLocalGridIterFile(VLocalGridFileMgr& manager);
    const VLocalGridCoord& operator++(int) override;
    operator int() const override;
    void Restart() override { index_ = 0; }

private:
    VLocalGridFileMgr& manager_;
    std::size_t index_ = 0;
};

struct VLocalGridProjMgrErrorInfoStruct {
    std::string name;
    std::string path;
    // True if saving would write the file, false if it would remove it.
    bool hasPoints;
};

class VLocalGridProjMgr {
public:
    // `systemFolder` as for VLocalGridFileMgr.
    explicit VLocalGridProjMgr(std::string systemFolder = {}) : folder_(std::move(systemFolder)) {}

    VLocalGridFileMgr* GetOrCreate(const VProjectionDef& definition, bool isNew);
    void MarkModified(const VProjectionDef& definition);
    bool SaveAll();
    void CountFiles(int* toWrite, int* toRemove, std::vector<VLocalGridProjMgrErrorInfoStruct>* list) const;
    void UpdateBaseDefinition(const VProjectionDef& changed);
    std::size_t Count() const { return managers_.size(); }

private:
    std::string folder_;
    // Held by pointer so that addresses given out by GetOrCreate survive growth of the vector.
    std::vector<std::unique_ptr<VLocalGridFileMgr>> managers_;
};
