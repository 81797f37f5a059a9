/*
 * Loads the chosen projection definition, its datum and the description of its type once, in the
 * constructor, and converts WGS84 positions with them later. The definition has to be in place
 * first, because the datum and type lookups take their keys from it. Each conversion builds a
 * converter of its own, so the const methods change no shared state.
 */
#include "indep/project/hlpprojc.h"

#include <cstdlib>
#include <cstring>

#include "indep/project/binrec.h"
#include "indep/project/datum.h"
#include "indep/project/hlpproj.h"
#include "indep/project/projassert.h"
#include "indep/project/projconv.h"
#include "indep/project/projtype.h"
#include "indep/project/recfile.h"
#include "platform/os/profile.h"

namespace {

// Copies as much as fits and always ends with a zero: a length of 5 turns "Transverse" into
// "Tran". The length counts the terminating zero and must not be 0.
char* copyCut(const char* text, char* buffer, unsigned length) {
    PROJ_ASSERT(buffer != nullptr, "hlpprojc");
    const auto room = static_cast<unsigned char>(length);
    PROJ_ASSERT(room != 0, "hlpprojc");
    const std::size_t n = std::min<std::size_t>(std::strlen(text), room - 1u);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

}  // namespace

VProjectionConversionHelper::VProjectionConversionHelper(const std::filesystem::path& settingsFile,
                                                         const std::string& systemFolder)
    : systemFolder_(systemFolder) {
    const std::string text = os::GetPrivateProfileString("PROJECTION", "PROJECTIONID", "", settingsFile).substr(0, 10);
    const auto id = static_cast<int16_t>(text.empty() ? 0 : std::atol(text.c_str()));
    VProjectionDefManager definitions(findFileNoCase(systemFolder, "USRPRJ.DAT").c_str(), 1);
    PROJ_ASSERT(definitions.Count() > 0, "hlpprojc");
    // The last definition in the file stands in when no id matches, so the helper never runs
    // without one; the file must hold at least one.
    const VProjectionDef* chosen = definitions.At(definitions.Count() - 1);
    for (std::size_t i = 0; i < definitions.Count(); ++i)
        if (definitions.At(i)->id == id) {
            chosen = definitions.At(i);
            break;
        }
    definition_ = std::make_unique<VProjectionDef>(*chosen);
    LoadDatum();
    LoadProjectionType();
}

void VProjectionConversionHelper::LoadDatum() {
    VDatumManager datums(findFileNoCase(systemFolder_, "USRDATUM.DAT").c_str(), 10001);
    VDatum datum;
    datums.GetById(definition_->datumId, &datum);
    // Only a datum that is WGS84 in all but name needs no shift: the same
    // ellipsoid and no transformation parameters.
    VDatum wgs84;
    wgs84.ellipsoidCode = 8;
    wgs84.scale = 1.0;
    // An empty name means no datum record was filled in, and that must not pass for WGS84.
    sameAsWgs84_ = datum.name[0] != 0 && datum.IsEquivalent(wgs84);
    // Eleven characters plus the terminating zero fill datumName_.
    PROJ_ASSERT(std::strlen(datum.name) <= 11, "hlpprojc");
    binrec::setField(datumName_, datum.name);
}

void VProjectionConversionHelper::LoadProjectionType() {
    VProjectionTypeManager types(findFileNoCase(systemFolder_, "PRJTYPES.DAT").c_str());
    VProjectionType type;
    types.GetByType(definition_->type, &type);
    PROJ_ASSERT(std::strlen(type.description) < 60, "hlpprojc");
    binrec::setField(typeDescription_, type.description);
}

// Returns true only if the position changed. When no shift is needed, out still receives the input
// although the result is false. Pass two different objects: with the same one the comparison could
// never find a change.
bool VProjectionConversionHelper::ConvertToDatum(const VCoordinate* wgs84, VCoordinate* out) const {
    if (sameAsWgs84_) {
        *out = *wgs84;
        return false;
    }
    PROJ_ASSERT(wgs84 && out, "hlpprojc");
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjectionConverter> converter(
        builder.BuildFromProjection(CreateGeographicProjection(systemFolder_, *definition_), true));
    *out = *wgs84;
    converter->Convert(out);
    return *out != *wgs84;
}

bool VProjectionConversionHelper::ConvertToProjection(const VCoordinate* wgs84, VCoordinate* out) const {
    // A geographic definition has no grid coordinates, and out is left untouched.
    if (IsGeographic()) return false;
    PROJ_ASSERT(wgs84 && out, "hlpprojc");
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjectionConverter> converter(
        builder.BuildFromGeographic(systemFolder_, definition_->id, false));
    // Converted in a local, so out keeps its old value if Convert throws.
    VCoordinate c = *wgs84;
    converter->Convert(&c);
    *out = c;
    return *out != *wgs84;
}

char* VProjectionConversionHelper::GetDatumName(char* buffer, unsigned length) const {
    return copyCut(datumName_, buffer, length);
}

char* VProjectionConversionHelper::GetProjectionName(char* buffer, unsigned length) const {
    return copyCut(definition_->name, buffer, length);
}

char* VProjectionConversionHelper::GetProjectionTypeName(char* buffer, unsigned length) const {
    return copyCut(typeDescription_, buffer, length);
}
