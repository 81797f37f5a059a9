/*
 * Loads the projection definition named in the settings, with its datum and type description, and
 * converts WGS84 positions with it. The public constructors only work out file locations. The
 * private one picks the definition first, because LoadDatum and LoadProjectionType look up their
 * records through it. After construction the const methods just read this state, and a converter
 * is built anew whenever a conversion needs one. Names are kept in fixed-size members and handed
 * out through one cutting copy.
 */
#include "win/project/hlpprojc.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "indep/project/binrec.h"
#include "indep/project/datum.h"
#include "indep/project/hlpproj.h"
#include "indep/project/projassert.h"
#include "indep/project/projconv.h"
#include "indep/project/projtype.h"
#include "indep/project/recfile.h"
#include "indep/except/pointer.h"
#include "indep/orlatec/apphlpa.h"
#include "indep/orlatec/singletn.h"
#include "win/project/rules/projlist.h"
#include "win/owlext/config/cfgmng.h"

namespace {

// Cuts the text to fit and terminates it: a length of 12 copies at most 11 characters and puts the
// zero after them. Callers pass 1 to 255, counting the terminator; 0 fails the assertion.
char* copyCut(const char* text, char* buffer, unsigned length) {
    PROJ_ASSERT(buffer != nullptr, "hlpprojc");
    const auto room = static_cast<unsigned char>(length);
    PROJ_ASSERT(room != 0, "hlpprojc");
    const std::size_t n = std::min<std::size_t>(std::strlen(text), room - 1u);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return buffer;
}

using ProgramHelper = VSingletonFlexServerT<VApplicationHelperAbstract, VApplicationHelperCreator>;

std::string programTypesFile() {
    std::string path;
    return ProgramHelper()->GetSystemFilePath(VApplicationHelperAbstract::kProjectionTypes, path);
}

}  // namespace

VProjectionConversionHelper::VProjectionConversionHelper()
    : VProjectionConversionHelper(sProgramSettingsFile(), ProgramProjectionFiles(), programTypesFile()) {}

VProjectionConversionHelper::VProjectionConversionHelper(const std::filesystem::path& settingsFile,
                                                         const std::string& systemFolder)
    : VProjectionConversionHelper(settingsFile, VProjectionFiles::InFolder(systemFolder),
                                  findFileNoCase(systemFolder, "PRJTYPES.DAT")) {}

VProjectionConversionHelper::VProjectionConversionHelper(const std::filesystem::path& settingsFile,
                                                         VProjectionFiles files, const std::string& typesFile)
    : files_(std::move(files)) {
    const int16_t id = nProjectionIdSetting(settingsFile);
    // The setting's definition, else the first: nChooseDefinitionIndex's rule.
    for (VProjectionListIterator list(files_); list;) {
        const VProjectionDef& d = list++;
        // The first definition is held as the fallback and replaced on a match. With ids 5, 7, 9
        // in the list, setting 7 holds 5, then 7, and stops; setting 8 runs to the end and keeps
        // 5. The copy lets the definition outlive the iterator.
        if (!definition_ || d.id == id) definition_ = std::make_unique<VProjectionDef>(d);
        if (d.id == id) break;
    }
    // Still null only when the list gave no definition; the loads below and the inline getters
    // dereference it unchecked.
    PROJ_ASSERT(definition_ != nullptr, "hlpprojc");
    // Whatever file cannot be read, the caller hears it as the list's failure.
    std::string reading = files_.datums;
    // `reading` has to be set before the load it belongs to, since the handlers pass it on as the
    // name of the failed file.
    try {
        LoadDatum();
        reading = typesFile;
        LoadProjectionType(typesFile);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the files, so it passes on unchanged.
        // std::bad_alloc derives from std::exception, so this handler must stand before the next
        // one.
        throw;
    } catch (const std::exception&) {
        throw VXIterProjection(reading);
    } catch (const OrbelleException&) {
        throw VXIterProjection(reading);
    }
}

std::string sProgramSettingsFile() {
    std::string path;
    return ProgramHelper()->GetIniFileName(path);
}

int16_t nProjectionIdSetting(const std::filesystem::path& settingsFile) {
    VXPointer<VConfigManagerAbstract> settings(
        VConfigManagerAbstract::Create(VConfigManagerAbstract::kProfile, "PROJECTION", settingsFile.c_str()));
    char text[11] = {};
    // Gives 0 when GetString reports false or the text does not start with a number.
    return static_cast<int16_t>(settings->GetString("PROJECTIONID", text, sizeof text) ? std::atol(text) : 0);
}

std::size_t nChooseDefinitionIndex(const VProjectionDefManager& definitions, int16_t id) {
    for (std::size_t i = 0; i < definitions.Count(); ++i)
        if (definitions.At(i)->id == id) return i;
    // An empty list gives 0 too, so the caller must check Count() before using the index.
    return 0;
}

void VProjectionConversionHelper::LoadDatum() {
    VDatumManager datums(files_.datums.c_str(), 10001);
    VDatum datum;
    datums.GetById(definition_->datumId, &datum);
    // Only a datum that is WGS84 in all but name needs no shift: the same
    // ellipsoid and no transformation parameters.
    VDatum wgs84;
    wgs84.ellipsoidCode = 8;
    wgs84.scale = 1.0;
    // The name test keeps a datum still unnamed after GetById from switching the shift off. Once
    // set, the flag makes ConvertToDatum hand back its input without building a converter.
    sameAsWgs84_ = datum.name[0] != 0 && datum.IsEquivalent(wgs84);
    // datumName_ has 12 bytes: 11 characters and the terminator.
    PROJ_ASSERT(std::strlen(datum.name) <= 11, "hlpprojc");
    binrec::setField(datumName_, datum.name);
}

void VProjectionConversionHelper::LoadProjectionType(const std::string& typesFile) {
    VProjectionTypeManager types(typesFile.c_str());
    VProjectionType type;
    types.GetByType(definition_->type, &type);
    PROJ_ASSERT(std::strlen(type.description) < 60, "hlpprojc");
    binrec::setField(typeDescription_, type.description);
}

// Works for grid definitions too: a geographic projection is made from the definition, so the
// result is geographic on its datum.
bool VProjectionConversionHelper::ConvertToDatum(const VCoordinate* wgs84, VCoordinate* out) const {
    if (sameAsWgs84_) {
        *out = *wgs84;
        return false;
    }
    PROJ_ASSERT(wgs84 && out, "hlpprojc");
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjectionConverter> converter(
        builder.BuildFromProjection(CreateGeographicProjection(*definition_, files_), true));
    *out = *wgs84;
    converter->Convert(out);
    return *out != *wgs84;
}

// Returns false with `out` unwritten for a geographic definition. Otherwise the conversion runs on
// a local copy, so an exception from the converter leaves `out` as it was.
bool VProjectionConversionHelper::ConvertToProjection(const VCoordinate* wgs84, VCoordinate* out) const {
    if (IsGeographic()) return false;
    PROJ_ASSERT(wgs84 && out, "hlpprojc");
    VProjectionConverterBuilder builder;
    std::unique_ptr<VProjectionConverter> converter(
        builder.BuildFromGeographic(files_, definition_->id, false));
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
