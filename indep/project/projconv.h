#pragma once
// The projection converter: seven stages joining a source and a destination
// coordinate system (source elevation, unit, projection inverse, datum,
// destination projection forward, unit, elevation), and the builder that
// assembles converters from definition ids or ready projections.

#include <cstdint>
#include <memory>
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

// Angles and heights of a geographic system. The units are values, so a
// copy is a converter of its own.
class VUnitConverterGeo : public VUnitConverterAbstract {
public:
    VUnitConverterGeo(double angleFactor, double heightFactor);
    void ToInternal(VCoordinate* c) override;
    void FromInternal(VCoordinate* c) override;

private:
    VUnit angleUnit_;
    VUnit heightUnit_;
};

// The linear unit of a grid: x, y and z alike.
class VUnitConverterPlanar : public VUnitConverterAbstract {
public:
    explicit VUnitConverterPlanar(double factor);
    void ToInternal(VCoordinate* c) override;
    void FromInternal(VCoordinate* c) override;

private:
    VUnit unit_;
};

// An elevation-correction stage; both stages leave the coordinate unchanged.
class VProjElevCorrAbstract {
public:
    virtual ~VProjElevCorrAbstract() = default;
};

// A projection a converter uses; `owned` when the converter deletes it.
struct VConverterProjection {
    VProjection* projection = nullptr;
    bool owned = false;
};

class VProjectionConverter {
public:
    // The converter owns every stage, and the projections marked owned.
    VProjectionConverter(VConverterProjection source, VConverterProjection destination,
                         std::unique_ptr<VDatumConverterAbstract> datumConverter,
                         std::unique_ptr<VUnitConverterAbstract> sourceUnit,
                         std::unique_ptr<VUnitConverterAbstract> destinationUnit,
                         std::unique_ptr<VProjElevCorrAbstract> sourceElevation,
                         std::unique_ptr<VProjElevCorrAbstract> destinationElevation);
    VProjectionConverter(const VProjectionConverter&) = delete;
    VProjectionConverter& operator=(const VProjectionConverter&) = delete;

    // Converts in place; on failure (VXProjection) the coordinate is unchanged.
    void Convert(VCoordinate* c, double* convergence = nullptr, double* scale = nullptr);

    VProjection* GetSource() const { return source_; }
    VProjection* GetDestination() const { return destination_; }

private:
    VProjection* source_;
    VProjection* destination_;
    std::unique_ptr<VProjection> ownedSource_;
    std::unique_ptr<VProjection> ownedDestination_;
    std::unique_ptr<VUnitConverterAbstract> sourceUnit_;
    std::unique_ptr<VUnitConverterAbstract> destinationUnit_;
    std::unique_ptr<VProjElevCorrAbstract> sourceElevation_;
    std::unique_ptr<VProjElevCorrAbstract> destinationElevation_;
    // Declared last so it goes first: it reads the projections' datums.
    std::unique_ptr<VDatumConverterAbstract> datumConverter_;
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
