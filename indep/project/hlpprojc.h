#pragma once
// The display projection helper: shows WGS84 positions in the projection
// definition chosen in the settings (section "PROJECTION", key
// "PROJECTIONID"), either as geographic coordinates on the definition's datum
// or as grid coordinates of the definition, with its names and unit.

#include <filesystem>
#include <memory>
#include <string>

#include "indep/project/coordinate.h"
#include "indep/project/projdef.h"

class VProjectionConversionHelper {
public:
    // `settingsFile` is the program's settings file, `systemFolder` the folder
    // of the record files. Unusable record files raise the managers'
    // VXInvalidFile or VXInvalidHeaderRevision.
    VProjectionConversionHelper(const std::filesystem::path& settingsFile, const std::string& systemFolder);

    bool ConvertToDatum(const VCoordinate* wgs84, VCoordinate* out) const;
    bool ConvertToProjection(const VCoordinate* wgs84, VCoordinate* out) const;
    char* GetDatumName(char* buffer, unsigned length) const;
    char* GetProjectionName(char* buffer, unsigned length) const;
    char* GetProjectionTypeName(char* buffer, unsigned length) const;
    bool IsGeographic() const { return definition_->type == kProjTypeGeographic; }
    double GetUnitFactor() const { return definition_->unitFactor; }
    int16_t GetDefinitionId() const { return definition_->id; }

private:
    void LoadDatum();
    void LoadProjectionType();

    std::unique_ptr<VProjectionDef> definition_;
    std::string systemFolder_;
    char datumName_[12] = {};
    char typeDescription_[60] = {};
    bool sameAsWgs84_ = false;
};
