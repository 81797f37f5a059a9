/*
 * Copies imported sites into the local-grid table in their given order until it is full, with
 * names cut to 16 characters.
 */
#include "win/project/import/lgimport.h"

int VSiteImportDestLocalGrid::Import(const std::vector<VSiteImportData>& candidates) {
    int added = 0;
    for (const VSiteImportData& site : candidates) {
        if (!table_.CanAddPoint()) break;
        // No check for duplicate names is made here; Exists answers that separately.
        table_.AddPoint(VLocalGridCoord(site.name.substr(0, 16).c_str(), site.coordinate));
        ++added;
    }
    return added;
}

// Returns the length before the cut: a 20-character name fills target with 16 and returns 20.
int VSiteImportDestLocalGrid::MakeValidName(const std::string& source, std::string& target) const {
    target = source.substr(0, 16);
    return static_cast<int>(source.size());
}
