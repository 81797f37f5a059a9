/*
 * Works out and carries out what else must change when a datum or a projection definition is
 * deleted. Both deletions keep one order: find the affected definitions, ask the user through the
 * messenger, and only then alter the lists, so a refusal leaves them as they were. The other
 * functions alter nothing; they search the same definition list to tell whether a datum or
 * definition still supports a local grid.
 */
#include "win/project/rules/cascade.h"

#include <string>

#include "indep/except/vxbase.h"
#include "indep/project/datum.h"
#include "indep/project/localgrd/lgrdfile.h"
#include "indep/project/projdef.h"
#include "win/project/rules/pagerules.h"

namespace {

constexpr int16_t kNad27 = 10001, kNad83 = 10002;

// A definition with a base answers with the base's datum, one without a base with its own.
int16_t UsedDatum(const VProjectionDef& d) {
    const VProjectionDef* base = d.GetBaseDefinition();
    return base ? base->datumId : d.datumId;
}

}  // namespace

bool boDeleteDatumCascade(VProjMessenger& messenger, VDatumManager& datums, VProjectionDefManager& definitions,
                          std::vector<int32_t>* deletedGrids, int16_t datumId, int16_t currentDefinitionId,
                          int16_t requiredEllipsoid, bool restricted, int16_t* replacement) {
    // Id 0 means no definition is being edited. A local grid based on the current definition
    // counts as current too, so it is moved with its base instead of being deleted.
    const auto isCurrent = [&](const VProjectionDef& d) {
        if (currentDefinitionId == 0) return false;
        return d.id == currentDefinitionId ||
               (d.type == kProjTypeLocalGrid && d.GetBaseDefinitionId() == currentDefinitionId);
    };
    std::vector<std::string> names;
    int16_t moveTo = 0;
    std::string second;
    for (std::size_t i = 0; i < definitions.Count(); ++i) {
        const VProjectionDef& d = *definitions.At(i);
        if (UsedDatum(d) != datumId) continue;
        if (!isCurrent(d)) {
            names.push_back(sRecordText(d.name));
        } else if (moveTo == 0) {
            VDatum nad83;
            // The target is chosen once, at the first current definition found, and the message
            // names only that one. NAD83 is taken unless the choice is restricted and its
            // ellipsoid is not the required one; then it is NAD27.
            moveTo = kNad83;
            if (restricted && datums.GetById(kNad83, &nad83) && nad83.ellipsoidCode != requiredEllipsoid) moveTo = kNad27;
            VDatum target;
            datums.GetById(moveTo, &target);
            second = sProjText(kTextDatumWillMove, {sRecordText(d.name), sRecordText(target.name)});
        }
    }
    const int index = datums.IndexOfId(datumId);
    // An unknown datum id ends here, before the user is asked or a list is altered.
    if (index < 0) return false;
    // A datum that no definition uses is deleted without a question.
    if ((!names.empty() || moveTo != 0) &&
        !messenger.ConfirmDelete(sRecordText(datums.At(static_cast<std::size_t>(index)).name), names, second))
        return false;
    for (std::size_t i = 0; i < definitions.Count();) {
        VProjectionDef& d = *definitions.At(i);
        if (d.datumId != datumId) {
            ++i;
        } else if (isCurrent(d)) {
            vAssert(moveTo != 0);
            d.datumId = moveTo;
            ++i;
        } else {
            // The id is noted before Detach, as d refers to the entry being removed. The index
            // then stays put because the next entry moves into the gap: with entry 2 removed, the
            // former entry 3 is examined at 2.
            if (d.type == kProjTypeLocalGrid && deletedGrids) deletedGrids->push_back(d.id);
            definitions.Detach(i, true);
        }
    }
    datums.Detach(static_cast<std::size_t>(index));
    if (replacement) *replacement = moveTo;
    return true;
}

bool boDeleteDefinitionCascade(VProjMessenger& messenger, VProjectionDefManager& definitions,
                               VLocalGridProjMgr& grids, int16_t definitionId) {
    VProjectionDef def;
    if (!definitions.GetById(definitionId, &def)) return false;
    std::vector<VProjectionDef*> based;
    if (definitionId != 0) definitions.GetLocalGridsOnBase(definitionId, &based);
    // Ids are kept rather than indexes, since each Detach below shifts the entries behind it.
    std::vector<int16_t> basedIds;
    if (!based.empty()) {
        std::vector<std::string> names;
        for (const VProjectionDef* g : based) {
            vAssert(g->type == kProjTypeLocalGrid);
            names.push_back(sRecordText(g->name));
            basedIds.push_back(g->id);
        }
        if (!messenger.ConfirmDelete(sRecordText(def.name), names, {})) return false;
    }
    for (const int16_t id : basedIds) {
        const int i = definitions.IndexOfId(id);
        // MarkModified is given the entry itself, so it has to run before Detach.
        grids.MarkModified(*definitions.At(static_cast<std::size_t>(i)));
        definitions.Detach(static_cast<std::size_t>(i), true);
    }
    if (def.type == kProjTypeLocalGrid) grids.MarkModified(def);
    // The index is looked up only now because removing the grids may have shifted it: a definition
    // at 5 with grids at 2 and 3 ends up at 3.
    definitions.Detach(static_cast<std::size_t>(definitions.IndexOfId(definitionId)), true);
    return true;
}

bool boIsDatumUsedByLocalGridBase(const VProjectionDefManager& definitions, int16_t datumId) {
    for (std::size_t i = 0; i < definitions.Count(); ++i) {
        const VProjectionDef& g = *definitions.At(i);
        if (g.type != kProjTypeLocalGrid) continue;
        VProjectionDef base;
        // A base that cannot be found does not count, nor does one that is itself a local grid.
        if (definitions.GetById(g.GetBaseDefinitionId(), &base) && base.type != kProjTypeLocalGrid &&
            base.datumId == datumId)
            return true;
    }
    return false;
}

bool boIsLocalGridBase(const VProjectionDefManager& definitions, int16_t definitionId) {
    // Id 0 stands for no base, so it answers false whatever the definitions report.
    for (std::size_t i = 0; i < definitions.Count(); ++i)
        if (definitions.At(i)->GetBaseDefinitionId() == definitionId && definitionId != 0) return true;
    return false;
}

bool boConfirmDatumEdit(VProjMessenger& messenger, const VProjectionDefManager& definitions, int16_t datumId) {
    if (!boIsDatumUsedByLocalGridBase(definitions, datumId)) return true;
    // An answer other than Yes counts as a refusal.
    return messenger.Question(kTextDatumUsedByLocalGrid, {}, VAskButtons::YesNo) == kAnswerYes;
}
