/*
 * Converts coordinates between two systems and builds the converters that do it. A conversion
 * scales the input to internal units, inverts the source projection, shifts the datum, projects
 * forward and scales back out, working on a copy until the end. The builder gets its projections
 * from record files, from a built-in geographic default or from the caller, and picks unit stages
 * to suit each. Projections pass to the converter only once its constructor has accepted every
 * stage, so a failed build leaves a caller's projections with the caller.
 */
#include "indep/project/projconv.h"

#include <cstdio>
#include <memory>
#include <new>

#include "classlib/base/geoconst.h"
#include "indep/project/fpguard.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"

VUnitConverterGeo::VUnitConverterGeo(double angleFactor, double heightFactor)
    : angleUnit_(angleFactor), heightUnit_(heightFactor) {}

// x and y are angles sharing one factor, z is a height with its own. With factors 1.0 and 0.3048,
// (10, 50, 100) becomes (10, 50, 30.48); FromInternal divides by the same factors to return.
void VUnitConverterGeo::ToInternal(VCoordinate* c) {
    c->x *= angleUnit_.Factor();
    c->y *= angleUnit_.Factor();
    c->z *= heightUnit_.Factor();
}

void VUnitConverterGeo::FromInternal(VCoordinate* c) {
    c->x /= angleUnit_.Factor();
    c->y /= angleUnit_.Factor();
    c->z /= heightUnit_.Factor();
}

VUnitConverterPlanar::VUnitConverterPlanar(double factor) : unit_(factor) {}

void VUnitConverterPlanar::ToInternal(VCoordinate* c) {
    const double f = unit_.Factor();
    // Multiplying by 1.0 would change nothing, so the work is skipped. A factor of 0.3048 takes
    // (1000, 2000, 10) to (304.8, 609.6, 3.048).
    if (f == 1.0) return;
    c->x *= f;
    c->y *= f;
    c->z *= f;
}

void VUnitConverterPlanar::FromInternal(VCoordinate* c) {
    const double f = unit_.Factor();
    if (f == 1.0) return;
    c->x /= f;
    c->y /= f;
    c->z /= f;
}

VProjectionConverter::VProjectionConverter(VConverterProjection source, VConverterProjection destination,
                                           std::unique_ptr<VDatumConverterAbstract> datumConverter,
                                           std::unique_ptr<VUnitConverterAbstract> sourceUnit,
                                           std::unique_ptr<VUnitConverterAbstract> destinationUnit,
                                           std::unique_ptr<VProjElevCorrAbstract> sourceElevation,
                                           std::unique_ptr<VProjElevCorrAbstract> destinationElevation)
    : source_(source.projection),
      destination_(destination.projection),
      sourceUnit_(std::move(sourceUnit)),
      destinationUnit_(std::move(destinationUnit)),
      sourceElevation_(std::move(sourceElevation)),
      destinationElevation_(std::move(destinationElevation)),
      datumConverter_(std::move(datumConverter)) {
    // The stages already sit in members here, so a failed check destroys them, while both
    // projections are still held as plain pointers and survive.
    PROJ_ASSERT(source_ && destination_ && datumConverter_ && sourceUnit_ && destinationUnit_ && sourceElevation_ &&
                    destinationElevation_,
                "projconv");
    // Taken only once the stages are known good: a refused converter leaves
    // the projections with the caller.
    if (source.owned) ownedSource_.reset(source.projection);
    // A projection serving as both source and destination may be marked owned on one side at most;
    // otherwise two unique_ptrs would delete it.
    if (destination.owned) ownedDestination_.reset(destination.projection);
}

// Runs the stages in a fixed order, each changing the same working copy. The elevation stages have
// no operation to call, so they take no part. Convergence and scale go straight to Forward and,
// unlike the coordinate, are not held back until success.
void VProjectionConverter::Convert(VCoordinate* c, double* convergence, double* scale) {
    PROJ_ASSERT(c != nullptr, "projconv");
    VCoordinate w = *c;
    sourceUnit_->ToInternal(&w);
    source_->Inverse(&w);
    datumConverter_->Convert(&w);
    // Convergence and scale are delivered as a pair: if either pointer is null, neither value is
    // requested and the other variable is not written.
    if (!convergence || !scale) {
        convergence = nullptr;
        scale = nullptr;
    }
    destination_->Forward(&w, convergence, scale);
    {
        // Leaving internal units divides, so a tiny or zero factor can overflow or give infinity
        // or NaN. Such a result becomes engine error 5 before the caller's coordinate is touched.
        FpFaultGuard guard;
        destinationUnit_->FromInternal(&w);
        if (guard.Faulted() || !allFinite(w.x, w.y, w.z)) throw VXProjection(5);
    }
    *c = w;
}

// Needs no record files. The ellipsoid is handed to the datum and the datum to the projection, so
// the caller has one object to delete.
VProjection* VProjectionConverterBuilder::CreateDefaultProjection() const {
    auto* ellipsoid = new VEllipsoid;
    ellipsoid->a = geoconst::kWgs84SemiMajorAxis;
    ellipsoid->b = geoconst::kWgs84SemiMinorAxisProjection;
    ellipsoid->code = 8;
    std::snprintf(ellipsoid->name, sizeof ellipsoid->name, "%s", "GRS 1984/WGS84");
    std::snprintf(ellipsoid->description, sizeof ellipsoid->description, "%s", "GRS 1984/WGS84");
    auto* datum = new VDatum;
    datum->id = 10002;
    std::snprintf(datum->name, sizeof datum->name, "%s", "NAD83");
    std::snprintf(datum->description, sizeof datum->description, "%s", "North American 1983");
    // Must agree with the code set on the ellipsoid above, since this field is what links a datum
    // to its ellipsoid when they are read from files.
    datum->ellipsoidCode = 8;
    datum->scale = 1.0;
    datum->AttachEllipsoid(ellipsoid, true);
    VProjectionDef definition;
    definition.type = kProjTypeGeographic;
    definition.unitFactor = 1.0;
    return definition.CreateProjection(datum, true);
}

// The caller owns the result, which must not outlive the two datums, nor the projections holding
// them.
VDatumConverterAbstract* VProjectionConverterBuilder::BuildDatumConverter(VDatum* source, VDatum* destination) const {
    return CreateDatumConverter(source, destination, false, false);
}

// In a geographic system the definition's factor applies to heights alone and angles keep 1.0; in
// a planar one it applies to x, y and z.
VUnitConverterAbstract* VProjectionConverterBuilder::BuildUnitConverter(const VProjection& projection) const {
    const double factor = projection.GetDefinition().unitFactor;
    if (projection.IsGeographic()) return new VUnitConverterGeo(1.0, factor);
    return new VUnitConverterPlanar(factor);
}

VProjElevCorrAbstract* VProjectionConverterBuilder::BuildElevationCorrection(const VProjection&) const {
    return new VProjElevCorrAbstract;
}


namespace {

// Opens one of the builder's record files; a bad revision and an unusable
// file become the given engine codes.
template <typename File>
std::unique_ptr<File> openForBuild(const std::string& path, int32_t revisionCode, int32_t invalidCode) {
    // The revision is checked while the file object is constructed, hence the try; other defects
    // show up afterwards through IsValid. Other exceptions pass through unchanged.
    std::unique_ptr<File> file;
    try {
        file = std::make_unique<File>(path, ProjFileMode::Read);
    } catch (const VXInvalidHeaderRevision&) {
        throw VXProjection(revisionCode);
    }
    if (!file->IsValid()) throw VXProjection(invalidCode);
    return file;
}

}  // namespace

VProjectionFiles VProjectionFiles::InFolder(const std::string& folder) {
    return {findFileNoCase(folder, "usrprj.dat"), findFileNoCase(folder, "usrdatum.dat"),
            findFileNoCase(folder, "ellips.dat")};
}

// Follows the keys from record to record: the definition id finds the definition, its datumId the
// datum, and its ellipsoidCode the ellipsoid. A missing record raises 8, 7 or 6 respectively, so
// the code tells which link broke.
VProjection* VProjectionConverterBuilder::ReadProjection(const VProjectionFiles& files, int16_t definitionId) const {
    auto definition = std::make_unique<VProjectionDef>();
    auto definitions = openForBuild<VProjectionDefFileManager>(files.definitions, 9, 9);
    if (!definition->ReadById(*definitions, definitionId)) throw VXProjection(8);
    auto datum = std::make_unique<VDatum>();
    auto datums = openForBuild<VDatumFileManager>(files.datums, 10, 7);
    if (!datum->ReadById(*datums, definition->datumId)) throw VXProjection(7);
    auto ellipsoids = openForBuild<VEllipsoidFileManager>(files.ellipsoids, 11, 6);
    auto ellipsoid = std::make_unique<VEllipsoid>();
    if (!ellipsoids->ReadByCode(datum->ellipsoidCode, ellipsoid.get())) throw VXProjection(6);
    // The ellipsoid must be attached before the datum is released into the projection on the next
    // line.
    datum->AttachEllipsoid(ellipsoid.release(), true);
    VProjection* projection = definition->CreateProjection(datum.release(), true);
    if (!projection) throw VXProjection(4);
    return projection;
}

// Serves both directions: the defined projection and the default geographic one swap places
// according to toGeographic, and their unit stages swap with them.
VProjectionConverter* VProjectionConverterBuilder::BuildWithGeographic(const VProjectionFiles& files,
                                                                       int16_t definitionId, const VCoordinate* hint,
                                                                       bool unitOne, bool toGeographic) const {
    return mapBuildFailures([&] {
        std::unique_ptr<VProjection> defined(ReadProjection(files, definitionId));
        std::unique_ptr<VProjection> geographic(CreateDefaultProjection());
        VProjection* source = toGeographic ? defined.get() : geographic.get();
        VProjection* destination = toGeographic ? geographic.get() : defined.get();
        std::unique_ptr<VDatumConverterAbstract> datumConverter(
            CreateDatumConverter(source->GetDatum(), destination->GetDatum(), false, false));
        const double factor = defined->GetDefinition().unitFactor;
        std::unique_ptr<VUnitConverterAbstract> definedUnit;
        // unitOne replaces the definition's factor with 1.0 for planar systems only; a geographic
        // definition still scales its heights by the stored factor.
        if (defined->IsGeographic())
            definedUnit = std::make_unique<VUnitConverterGeo>(1.0, factor);
        else
            definedUnit = std::make_unique<VUnitConverterPlanar>(unitOne ? 1.0 : factor);
        std::unique_ptr<VUnitConverterAbstract> geographicUnit = std::make_unique<VUnitConverterGeo>(1.0, 1.0);
        auto sourceElevation = std::make_unique<VProjElevCorrAbstract>();
        auto destinationElevation = std::make_unique<VProjElevCorrAbstract>();
        // The hint is applied only when the defined projection is the source, the side whose
        // Inverse will run.
        if (toGeographic && hint) defined->SetHint(*hint);
        // The two conditionals choose opposite units, so each unique_ptr is moved from exactly
        // once.
        auto* converter = new VProjectionConverter(
            {source, true}, {destination, true}, std::move(datumConverter),
            std::move(toGeographic ? definedUnit : geographicUnit),
            std::move(toGeographic ? geographicUnit : definedUnit), std::move(sourceElevation),
            std::move(destinationElevation));
        // Released only after construction: had the constructor thrown, these pointers would still
        // delete both projections. Releasing earlier would leak them.
        defined.release();
        geographic.release();
        return converter;
    });
}

VProjectionConverter* VProjectionConverterBuilder::BuildToGeographic(const std::string& folder, int16_t definitionId,
                                                                     const VCoordinate* hint, bool unitOne) const {
    return BuildToGeographic(VProjectionFiles::InFolder(folder), definitionId, hint, unitOne);
}

VProjectionConverter* VProjectionConverterBuilder::BuildToGeographic(const VProjectionFiles& files,
                                                                     int16_t definitionId, const VCoordinate* hint,
                                                                     bool unitOne) const {
    return BuildWithGeographic(files, definitionId, hint, unitOne, true);
}

VProjectionConverter* VProjectionConverterBuilder::BuildFromGeographic(const std::string& folder,
                                                                       int16_t definitionId, bool unitOne) const {
    return BuildFromGeographic(VProjectionFiles::InFolder(folder), definitionId, unitOne);
}

VProjectionConverter* VProjectionConverterBuilder::BuildFromGeographic(const VProjectionFiles& files,
                                                                       int16_t definitionId, bool unitOne) const {
    // The hint is null because the defined projection is the destination here and a hint would be
    // ignored.
    return BuildWithGeographic(files, definitionId, nullptr, unitOne, false);
}

// Converts from the default geographic system to the given projection, scaling by the factor in
// its own definition. Without takeOwnership, the caller must keep the projection alive as long as
// the converter.
VProjectionConverter* VProjectionConverterBuilder::BuildFromProjection(VProjection* projection,
                                                                       bool takeOwnership) const {
    // Checked outside mapBuildFailures, so a null argument surfaces as the assertion itself.
    PROJ_ASSERT(projection != nullptr, "projconv");
    return mapBuildFailures([&] {
        std::unique_ptr<VProjection> source(CreateDefaultProjection());
        std::unique_ptr<VDatumConverterAbstract> datumConverter(
            BuildDatumConverter(source->GetDatum(), projection->GetDatum()));
        std::unique_ptr<VUnitConverterAbstract> sourceUnit(BuildUnitConverter(*source));
        std::unique_ptr<VUnitConverterAbstract> destinationUnit(BuildUnitConverter(*projection));
        std::unique_ptr<VProjElevCorrAbstract> sourceElevation(BuildElevationCorrection(*source));
        std::unique_ptr<VProjElevCorrAbstract> destinationElevation(BuildElevationCorrection(*projection));
        auto* converter = new VProjectionConverter({source.get(), true}, {projection, takeOwnership},
                                                   std::move(datumConverter), std::move(sourceUnit),
                                                   std::move(destinationUnit), std::move(sourceElevation),
                                                   std::move(destinationElevation));
        source.release();
        return converter;
    });
}

// Unit factors come from the arguments, not from the definitions. Projections not marked owned
// must outlive the converter.
VProjectionConverter* VProjectionConverterBuilder::BuildBetweenProjections(VProjection* source, bool ownSource,
                                                                           VProjection* destination,
                                                                           bool ownDestination,
                                                                           double sourceUnitFactor,
                                                                           double destinationUnitFactor) const {
    PROJ_ASSERT(source != nullptr && destination != nullptr, "projconv");
    return mapBuildFailures([&] {
        std::unique_ptr<VDatumConverterAbstract> datumConverter(
            CreateDatumConverter(source->GetDatum(), destination->GetDatum(), false, false));
        auto makeUnit = [](const VProjection& p, double f) -> std::unique_ptr<VUnitConverterAbstract> {
            // For a geographic side the given factor scales heights only, as in
            // BuildUnitConverter.
            if (p.IsGeographic()) return std::make_unique<VUnitConverterGeo>(1.0, f);
            return std::make_unique<VUnitConverterPlanar>(f);
        };
        auto sourceUnit = makeUnit(*source, sourceUnitFactor);
        auto destinationUnit = makeUnit(*destination, destinationUnitFactor);
        auto sourceElevation = std::make_unique<VProjElevCorrAbstract>();
        auto destinationElevation = std::make_unique<VProjElevCorrAbstract>();
        return new VProjectionConverter({source, ownSource}, {destination, ownDestination},
                                        std::move(datumConverter), std::move(sourceUnit), std::move(destinationUnit),
                                        std::move(sourceElevation), std::move(destinationElevation));
    });
}
