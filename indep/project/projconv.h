#pragma once
// The projection converter: seven stages joining a source and a destination
// coordinate system (source elevation, unit, projection inverse, datum,
// destination projection forward, unit, elevation), and the builder that
// assembles converters from definition ids or ready projections.

#include <cstdint>
#include <string>

#include "indep/project/coordinate.h"
#include "indep/project/datmconv.h"
#include "indep/project/projexec.h"

class VUnitConverterAbstract {
public:
    virtual ~VUnitConverterAbstract() = default;
    virtual void ToInternal(VCoordinate*) {}
    virtual void FromInternal(VCoordinate*) {}
};

// Angles and heights of a geographic system.
class VUnitConverterGeo : public VUnitConverterAbstract {
public:
    VUnitConverterGeo(double angleFactor, double heightFactor);
    ~VUnitConverterGeo() override;
    void ToInternal(VCoordinate* c) override;
    void FromInternal(VCoordinate* c) override;

private:
    VUnit* angleUnit_;
    VUnit* heightUnit_;
    int32_t ownsAngleUnit_ = 1;
    int32_t ownsHeightUnit_ = 1;
};

// The linear unit of a grid: x, y and z alike.
class VUnitConverterPlanar : public VUnitConverterAbstract {
public:
    explicit VUnitConverterPlanar(double factor);
    ~VUnitConverterPlanar() override;
    void ToInternal(VCoordinate* c) override;
    void FromInternal(VCoordinate* c) override;

private:
    VUnit* unit_;
    int32_t ownsUnit_ = 1;
};

// An elevation-correction stage; both stages leave the coordinate unchanged.
class VProjElevCorrAbstract {
public:
    virtual ~VProjElevCorrAbstract() = default;
};

class VProjectionConverter {
public:
    // Ownership mask bits: 1 source, 2 destination, 4 datum converter,
    // 8 source unit, 16 destination unit, 32/64 the elevation stages.
    VProjectionConverter(VProjection* source, VProjection* destination, VDatumConverterAbstract* datumConverter,
                         VUnitConverterAbstract* sourceUnit, VUnitConverterAbstract* destinationUnit,
                         VProjElevCorrAbstract* sourceElevation, VProjElevCorrAbstract* destinationElevation,
                         int32_t ownership);
    ~VProjectionConverter();
    VProjectionConverter(const VProjectionConverter&) = delete;
    VProjectionConverter& operator=(const VProjectionConverter&) = delete;

    // Converts in place; on failure (VXProjection) the coordinate is unchanged.
    void Convert(VCoordinate* c, double* convergence = nullptr, double* scale = nullptr);

    VProjection* GetSource() const { return source_; }
    VProjection* GetDestination() const { return destination_; }

private:
    VProjection* source_;
    VProjection* destination_;
    VDatumConverterAbstract* datumConverter_;
    VUnitConverterAbstract* sourceUnit_;
    VUnitConverterAbstract* destinationUnit_;
    VProjElevCorrAbstract* sourceElevation_;
    VProjElevCorrAbstract* destinationElevation_;
    int32_t ownership_;
};

// The three record files a converter is read from. The program's own files
// need not share a folder (see ProgramProjectionFiles in hlpproj.h).
struct VProjectionFiles {
    std::string definitions;
    std::string datums;
    std::string ellipsoids;

    // "usrprj.dat", "usrdatum.dat" and "ellips.dat" of one folder.
    static VProjectionFiles InFolder(const std::string& folder);
};

class VProjectionConverterBuilder {
public:
    // WGS84 geographic, carried by the built-in datum NAD83 on GRS 1984.
    VProjection* CreateDefaultProjection() const;
    VDatumConverterAbstract* BuildDatumConverter(VDatum* source, VDatum* destination) const;
    VUnitConverterAbstract* BuildUnitConverter(const VProjection& projection) const;
    VProjElevCorrAbstract* BuildElevationCorrection(const VProjection& projection) const;

    // From definition ids read from "usrprj.dat", "usrdatum.dat" and
    // "ellips.dat" of a folder.
    VProjectionConverter* BuildToGeographic(const std::string& folder, int16_t definitionId,
                                            const VCoordinate* hint, bool unitOne) const;
    VProjectionConverter* BuildFromGeographic(const std::string& folder, int16_t definitionId, bool unitOne) const;
    VProjectionConverter* BuildToGeographic(const VProjectionFiles& files, int16_t definitionId,
                                            const VCoordinate* hint, bool unitOne) const;
    VProjectionConverter* BuildFromGeographic(const VProjectionFiles& files, int16_t definitionId,
                                              bool unitOne) const;
    VProjectionConverter* BuildFromProjection(VProjection* projection, bool takeOwnership) const;
    VProjectionConverter* BuildBetweenProjections(VProjection* source, bool ownSource, VProjection* destination,
                                                  bool ownDestination, double sourceUnitFactor,
                                                  double destinationUnitFactor) const;

private:
    VProjection* ReadProjection(const VProjectionFiles& files, int16_t definitionId) const;
    VProjectionConverter* BuildWithGeographic(const VProjectionFiles& files, int16_t definitionId,
                                              const VCoordinate* hint, bool unitOne, bool toGeographic) const;
};
