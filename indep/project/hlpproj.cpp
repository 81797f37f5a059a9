/*
 * Looks up datums with their ellipsoids, builds projections on them and works out the missing
 * slots of a control point. Lookups fail by throwing VXProjection, while the coordinate helper
 * answers false. The helper routes everything through the geographic slot: display converts to
 * geographic, geographic converts to display or mapping, and the residual compares mapping with
 * local through the local grid. A Set call must therefore succeed before the Compute calls that
 * use its converter or grid. A slot whose status is already valid is returned as it is.
 */
#include "indep/project/hlpproj.h"

#include <cstdio>

#include "indep/project/binrec.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"
#include "indep/project/recfile.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "platform/os/stringtable.h"

VProjectionFiles ProgramProjectionFiles() {
    VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator> helper;
    VProjectionFiles files;
    helper->GetUserFilePath(VApplicationHelperAbstract::kProjections, files.definitions);
    helper->GetUserFilePath(VApplicationHelperAbstract::kDatums, files.datums);
    helper->GetSystemFilePath(VApplicationHelperAbstract::kEllipsoids, files.ellipsoids);
    return files;
}

// Throws VXProjection 11 when the file cannot be used and 6 when it holds no record for the code;
// LookupDatum passes both on to its own callers.
void LookupEllipsoid(int16_t code, VEllipsoid* out, const VProjectionFiles& files) {
    PROJ_ASSERT(out != nullptr, "hlpproj");
    VEllipsoidFileManager file(files.ellipsoids, ProjFileMode::ReadNoCreate);
    if (!file.Good()) throw VXProjection(11);
    if (!file.ReadByCode(code, out)) throw VXProjection(6);
}

void LookupDatum(int16_t id, VDatum* out, const VProjectionFiles& files) {
    PROJ_ASSERT(out != nullptr, "hlpproj");
    VDatumFileManager file(files.datums, ProjFileMode::ReadNoCreate);
    if (!file.Good()) throw VXProjection(10);
    if (!out->ReadById(file, id)) throw VXProjection(7);
    // Held in a unique_ptr until the lookup is over, so a throw from LookupEllipsoid does not leak
    // it. By then out already holds the datum record, but not this ellipsoid.
    auto ellipsoid = std::make_unique<VEllipsoid>();
    // Passing files on keeps datum and ellipsoid from the same set; the default argument would
    // turn to the program's own files.
    LookupEllipsoid(out->ellipsoidCode, ellipsoid.get(), files);
    out->AttachEllipsoid(ellipsoid.release(), true);
}

// The projection gets its own copy of the datum, so the caller's may be a local that ends first,
// as in CreateGeographicProjection. The caller owns the returned pointer.
VProjection* CreateProjectionOnDatum(const VProjectionDef& definition, const VDatum& datum) {
    return definition.CreateProjection(new VDatum(datum), true);
}

bool LoadResourceString(uint32_t id, std::string* out) {
    PROJ_ASSERT(out != nullptr, "hlpproj");
    char buffer[512];
    // On failure out keeps its old text, which lets a caller put a default there first, as
    // MakeGeographicDefinition does with "GEO".
    if (os::LoadString(os::ProgramModule(), id, buffer, sizeof buffer) <= 0) return false;
    *out = buffer;
    return true;
}

void MakeGeographicDefinition(VProjectionDef* out, const VProjectionDef& definition, const VProjectionFiles& files) {
    PROJ_ASSERT(out != nullptr, "hlpproj");
    VDatum datum;
    LookupDatum(definition.datumId, &datum, files);
    // Built in a local and assigned to out last: out stays as it was if the datum lookup throws,
    // and may even be the same object as definition.
    VProjectionDef generated;
    generated.id = kGeneratedGeographicId;
    generated.type = kProjTypeGeographic;
    std::string name = "GEO";
    LoadResourceString(9100, &name);
    std::string format;
    std::string description;
    if (LoadResourceString(9101, &format)) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format.c_str(), datum.name);
        description = buffer;
    } else {
        description = std::string("Geographical, datum ") + datum.name;
    }
    binrec::setField(generated.name, name.substr(0, 10).c_str());
    // At most 58 characters are kept. The fallback text takes 20 of them before the datum name,
    // which leaves 38 for the name.
    binrec::setField(generated.description, description.substr(0, 58).c_str());
    generated.flags = static_cast<int16_t>(definition.flags | kProjDefGenerated);
    generated.datumId = definition.datumId;
    generated.unitFactor = definition.unitFactor;
    *out = generated;
}

VProjection* CreateGeographicProjection(const VProjectionDef& definition, const VProjectionFiles& files) {
    VProjectionDef generated;
    MakeGeographicDefinition(&generated, definition, files);
    VDatum datum;
    LookupDatum(generated.datumId, &datum, files);
    return CreateProjectionOnDatum(generated, datum);
}

// Turns only VXProjection into false; other exceptions pass through. The Compute methods hand in a
// copy of the coordinate, so a failed conversion leaves the point unchanged.
bool TryConvert(VProjectionConverter& converter, VCoordinate* c) {
    try {
        converter.Convert(c);
    } catch (const VXProjection&) {
        return false;
    }
    return true;
}

// The link manager is not owned and must outlive the helper. With a null one, both projection
// setters return false.
VCoordInfoProjHelper::VCoordInfoProjHelper(VProjectionLinkManager* links) : links_(links) {}

// Builds one direction between the default geographic projection and the definition. The datum and
// ellipsoid are copied, so the converter does not depend on the caller's locals.
std::unique_ptr<VProjectionConverter> VCoordInfoProjHelper::BuildConverter(const VProjectionDef& definition,
                                                                           const VDatum& datum,
                                                                           const VEllipsoid& ellipsoid,
                                                                           bool toGeographic, double unitFactor) {
    std::unique_ptr<VProjection> geographic(builder_.CreateDefaultProjection());
    auto* ownDatum = new VDatum(datum);
    ownDatum->AttachEllipsoid(new VEllipsoid(ellipsoid), true);
    std::unique_ptr<VProjection> defined(definition.CreateProjection(ownDatum, true));
    if (!defined) return nullptr;
    if (definition.type == kProjTypeUtmAuto) {
        // The zone has to be fixed before the converter is built, so hint must be filled before a
        // Set call, and a later change needs another one. Forward works on a copy to keep hint
        // intact.
        VCoordinate h = hint;
        defined->Forward(&h, nullptr, nullptr);
    }
    VProjection* source = toGeographic ? defined.get() : geographic.get();
    VProjection* destination = toGeographic ? geographic.get() : defined.get();
    // The unit factor belongs to the side of the definition: with 0.3048 the pair is 0.3048 and
    // 1.0 towards geographic, 1.0 and 0.3048 the other way.
    std::unique_ptr<VProjectionConverter> converter(builder_.BuildBetweenProjections(
        source, true, destination, true, toGeographic ? unitFactor : 1.0, toGeographic ? 1.0 : unitFactor));
    // The converter has taken over both projections through the true flags, so the unique_ptrs
    // must let go or they would be deleted twice.
    defined.release();
    geographic.release();
    return converter;
}

bool VCoordInfoProjHelper::SetMappingProjection(int16_t definitionId) {
    mappingId_ = 0;
    VProjectionDef definition;
    VDatum datum;
    VEllipsoid ellipsoid;
    if (!links_ || !links_->GetDefinition(definitionId, &definition, &datum, &ellipsoid)) return false;
    // Mapping coordinates use factor 1.0, whatever unit the definition has; only the display
    // converters apply its unitFactor.
    auto converter = BuildConverter(definition, datum, ellipsoid, false, 1.0);
    if (!converter) return false;
    mappingConverter_ = std::move(converter);
    mappingId_ = definitionId;
    return true;
}

bool VCoordInfoProjHelper::SetDisplayProjection(int16_t definitionId) {
    displayId_ = 0;
    VProjectionDef definition;
    VDatum datum;
    VEllipsoid ellipsoid;
    if (!links_ || !links_->GetDefinition(definitionId, &definition, &datum, &ellipsoid)) return false;
    // Both directions are built before either is stored, so the pair always belongs to one
    // definition.
    auto from = BuildConverter(definition, datum, ellipsoid, false, definition.unitFactor);
    auto to = BuildConverter(definition, datum, ellipsoid, true, definition.unitFactor);
    if (!from || !to) return false;
    displayConverter_ = std::move(from);
    displayToGeographic_ = std::move(to);
    displayId_ = definitionId;
    return true;
}

bool VCoordInfoProjHelper::SetLocalGrid(const VLocalGridParams& params) {
    double rotation, scale, x, y, h;
    // The chain stops at the first getter that fails, so the uninitialised locals are read only
    // once all of them are filled.
    if (params.GetRotationDegrees(&rotation) && params.GetScale(&scale) && params.GetShifts(&x, &y, &h))
        localGrid_ = std::make_unique<VLocalGrid>(rotation, scale, x, y, h);
    return localGrid_ != nullptr;
}

// Display is the only slot geographic can be derived from.
bool VCoordInfoProjHelper::ComputeGeographic(VLocalGridCoord* point) {
    if (point->TestStatus(kLgSlotGeographic, kLgXY)) return true;
    if (!displayToGeographic_ || !point->TestStatus(kLgSlotDisplay, kLgXY)) return false;
    VCoordinate c = point->GetSlot1();
    if (!TryConvert(*displayToGeographic_, &c)) return false;
    // The new geographic value was derived from display, so the mapping and display flags must not
    // change because of it. They are saved before SetSlot2 and put back after.
    const uint8_t mapping = point->GetStatus(kLgSlotMapping), display = point->GetStatus(kLgSlotDisplay);
    point->SetSlot2(c);
    point->SetStatus(kLgSlotMapping, mapping);
    point->SetStatus(kLgSlotDisplay, display);
    return true;
}

bool VCoordInfoProjHelper::ComputeDisplay(VLocalGridCoord* point) {
    if (point->TestStatus(kLgSlotDisplay, kLgXY)) return true;
    // Display is known to be missing here, so ComputeGeographic succeeds only if the geographic
    // slot is already valid; the two methods cannot chase each other.
    if (!displayConverter_ || !ComputeGeographic(point)) return false;
    VCoordinate c = point->GetGeographic();
    if (!TryConvert(*displayConverter_, &c)) return false;
    point->SetSlot1(c);
    return true;
}

bool VCoordInfoProjHelper::ComputeMapping(VLocalGridCoord* point) {
    if (point->TestStatus(kLgSlotMapping, kLgXY)) return true;
    if (!mappingConverter_ || !ComputeGeographic(point)) return false;
    VCoordinate c = point->GetGeographic();
    if (!TryConvert(*mappingConverter_, &c)) return false;
    point->SetSlot0(c);
    return true;
}

// Takes the mapping position back into the local system and subtracts the measured local one:
// 100.25 computed against 100.00 measured gives 0.25. The height residual is always 0. A valid
// residual is returned early, so after a change of grid its status must be cleared to get a new
// one.
bool VCoordInfoProjHelper::ComputeResidual(VLocalGridCoord* point) {
    if (point->TestStatus(kLgSlotResidual, kLgXY)) return true;
    if (!point->TestStatus(kLgSlotLocal, kLgXY) || !ComputeMapping(point)) {
        point->MarkStale(kLgSlotResidual, kLgXYZ);
        return false;
    }
    if (!localGrid_) return false;
    const VCoordinate m = point->GetMapping(), l = point->GetLocal();
    const auto inLocal = localGrid_->Inverse({m.x, m.y, m.z});
    point->SetResidual(VCoordinate(inLocal[0] - l.x, inLocal[1] - l.y, 0.0));
    return true;
}
