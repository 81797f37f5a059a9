#pragma once
// A menu descriptor: a menu bar's pop-ups in six groups (file, edit,
// container, object, window, help). An MDI frame shows its own descriptor
// merged with the active child's.

#include <array>

#include "platform/ui/menures.h"
#include "platform/ui/module.h"

namespace owl {

class TMenuDescr {
public:
    enum TGroup { FileGroup, EditGroup, ContainerGroup, ObjectGroup, WindowGroup, HelpGroup, NumGroups };

    TMenuDescr() = default;
    // The resource's groups are marked by separators between its pop-ups, in
    // group order; without separators every pop-up is in the file group.
    explicit TMenuDescr(const TMenuRes& menu);
    // The first fg pop-ups are the file group, the next eg the edit group,
    // and so on; pop-ups past the counts belong to the help group.
    TMenuDescr(const TMenuRes& menu, int fg, int eg, int cg, int og, int wg, int hg);
    // The module's menu resource; empty when the module has none of that id.
    explicit TMenuDescr(TResId id, TModule* module = &ProgramModule());
    TMenuDescr(TResId id, int fg, int eg, int cg, int og, int wg, int hg, TModule* module = &ProgramModule());

    int GetGroupCount(int group) const;
    // The pop-ups, group after group.
    const TMenuRes& GetMenu() const { return Menu; }
    bool IsEmpty() const { return Menu.Items.empty(); }

    // Each group source has pop-ups in becomes source's; the others stay. A
    // pop-up of source named like one of the group it replaces keeps that
    // one's items and adds its own commands not among them after a separator.
    void Merge(const TMenuDescr& source);

private:
    void SetGroups(const std::array<int, NumGroups>& counts);

    TMenuRes Menu;
    std::array<int, NumGroups> GroupCount{};
};

}  // namespace owl
