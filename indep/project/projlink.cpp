/*
 * Copies out a datum with its ellipsoid, or a definition with both, by id, relying on index tables
 * that count as stale when their size differs from the manager's record count.
 */
#include "indep/project/projlink.h"

#include "indep/project/datum.h"
#include "indep/project/ellips.h"
#include "indep/project/projdef.h"

void VProjectionLinkManager::BuildLinks() {
    definitionToDatum_.clear();
    datumToEllipsoid_.clear();
    if (!ellipsoids || !datums) return;
    // A datum whose ellipsoid is not found still gets an entry, so that position i means the same
    // datum in table and manager; GetDatum refuses a negative entry.
    for (std::size_t i = 0; i < datums->Count(); ++i)
        datumToEllipsoid_.push_back(ellipsoids->IndexOfCode(datums->At(i).ellipsoidCode));
    if (!definitions) return;
    for (std::size_t i = 0; i < definitions->Count(); ++i)
        definitionToDatum_.push_back(datums->IndexOfId(definitions->At(i)->datumId));
}

bool VProjectionLinkManager::GetDatum(int16_t id, VDatum* datum, VEllipsoid* ellipsoid) const {
    if (!datums || !ellipsoids) return false;
    const int i = datums->IndexOfId(id);
    if (i < 0 || datumToEllipsoid_.size() != datums->Count()) return false;
    const int e = datumToEllipsoid_[static_cast<std::size_t>(i)];
    if (e < 0) return false;
    *datum = datums->At(static_cast<std::size_t>(i));
    *ellipsoid = ellipsoids->At(static_cast<std::size_t>(e));
    return true;
}

bool VProjectionLinkManager::GetDefinition(int16_t id, VProjectionDef* definition, VDatum* datum,
                                           VEllipsoid* ellipsoid) const {
    if (!definitions) return false;
    const int i = definitions->IndexOfId(id);
    if (i < 0 || definitionToDatum_.size() != definitions->Count()) return false;
    const VProjectionDef& d = *definitions->At(static_cast<std::size_t>(i));
    // The definition is written last and stays untouched when its datum cannot be resolved.
    if (!GetDatum(d.datumId, datum, ellipsoid)) return false;
    *definition = d;
    return true;
}
