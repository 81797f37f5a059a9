#pragma once
// The display projection helper: shows WGS84 positions in the projection
// definition chosen in the settings (section "PROJECTION", key
// "PROJECTIONID"), either as geographic coordinates on the definition's datum
// or as grid coordinates of the definition, with its names and unit.

#include <filesystem>
#include <memory>
#include <string>

#include "indep/project/coordinate.h"
#include "indep/project/projconv.h"
#include "indep/project/projdef.h"

// The running program's settings file, and the definition id its section
// "PROJECTION", key "PROJECTIONID" names (0 when none).
std::string sProgramSettingsFile();
int16_t nProjectionIdSetting(const std::filesystem::path& settingsFile);

// The definition the setting names, else the first one: the display helper
// and the coordinate entry page choose by this one rule.
std::size_t nChooseDefinitionIndex(const VProjectionDefManager& definitions, int16_t id);

class VProjectionConversionHelper {
public:
    // Over the running program's settings file and projection files.
    // Unusable record files raise VXIterProjection naming the file.
    VProjectionConversionHelper();
    // Over the given settings file and the record files of one folder.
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
    VProjectionConversionHelper(const std::filesystem::path& settingsFile, VProjectionFiles files,
                                const std::string& typesFile);
    void LoadDatum();
    void LoadProjectionType(const std::string& typesFile);

    std::unique_ptr<VProjectionDef> definition_;
    VProjectionFiles files_;
    char datumName_[12] = {};
    char typeDescription_[60] = {};
    bool sameAsWgs84_ = false;
};
