#pragma once
// Sites picked in the point import dialog become control points of a
// local-grid coordinate table, each with its name and WGS84 position, while
// the table has room (50 points).

#include "win/project/rules/lgtable.h"
#include "win/siteimp/siteimp.h"

class VSiteImportDestLocalGrid : public VSiteImportDestinationAbstract {
public:
    explicit VSiteImportDestLocalGrid(VLocalGridTableRules& table) : table_(table) {}
    int Import(const std::vector<VSiteImportData>& candidates) override;
    // The first 16 characters, nothing else changed.
    int MakeValidName(const std::string& source, std::string& target) const override;
    int MaxNameLength() const override { return 16; }
    bool Exists(const std::string& name) override { return table_.PointNameExists(name); }

private:
    VLocalGridTableRules& table_;
};
