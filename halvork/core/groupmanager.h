#pragma once
// The stored configurations while the manager window is open: loaded from
// the groups file once, lent to the window by index, saved back whole.
// The file holds a "GroupStats" section (NumGroups, then Group0, Group1 ...
// with the names) and one section per configuration, in list order.

#include <filesystem>
#include <string>
#include <vector>

#include "halvork/core/group.h"
#include "halvork/core/quarrprofile.h"

namespace halvork {

// The folder the library entry was given: the help file lies there, and
// the settings files of older versions did.
void SetProgramFolder(const std::filesystem::path& folder);
const std::filesystem::path& ProgramFolder();
// Where the groups file and "setup.ini" are kept: the user's settings folder
// ($XDG_CONFIG_HOME/orbelle), or the folder set here (empty: that one again).
void SetSettingsFolder(const std::filesystem::path& folder);
std::filesystem::path SettingsFolder();
// Takes a settings file of an older version over, once: copies `old` (in
// the program folder, which may be read-only and shared) to `file` when
// `file` does not exist yet. Nothing happens when either is missing.
void TakeOverSettingsFile(const std::filesystem::path& old, const std::filesystem::path& file);

// "HvEgroups.ini" for model 1, "HvKgroups.ini" for any other, in SettingsFolder.
std::filesystem::path GroupsFilePath();

// Longest name a GroupN key carries.
inline constexpr size_t kMaxGroupNameLength = 49;

// The groups file held in memory in place of the one in the program folder
// (tests and fuzzing): the same loads and saves without a disk.
struct GroupsFileInMemory {
    MemoryFile file;
    // The damaged files saves set aside, in the order of their names
    // (NAME.damaged, NAME.damaged1 ...).
    std::vector<std::string> setAside;
};

class ISGroupManager {
public:
    ISGroupManager() = default;
    // Loads and saves `memory`, which outlives the manager, instead.
    explicit ISGroupManager(GroupsFileInMemory& memory) : memory_(&memory) {}

    // Reads the groups file (taking over, once, the program folder's file and
    // an old "groups.ini"). A damaged file loads as an empty list and
    // LoadProblem says so.
    void LoadGroups();
    // Replaces the groups file by the list, atomically. A file that loaded as
    // damaged is first set aside beside it. Names that would break the file
    // are mended first (MakeGroupNameValid). False, with SaveError, when the
    // file could not be written; the old file is then untouched.
    bool SaveGroups();

    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    // Throws std::out_of_range at or above the count.
    ISGroup& GetGroup(unsigned index) { return groups_.at(index); }
    ISGroup& AddGroup();
    // Indexes outside the list change nothing.
    void DeleteGroup(int index);
    void RemoveLastGroup();

    // A sentence for the user when the file was damaged (empty otherwise).
    const std::string& LoadProblem() const { return loadProblem_; }
    const std::string& SaveError() const { return saveError_; }

    // Empty when `name` may be the name of the group at `index` (-1: a new
    // group); otherwise a sentence for the user saying what to change.
    std::string CheckGroupName(const WideString& name, int index) const;
    // `base` made a valid name not used by any group but the one at `index`.
    WideString MakeGroupNameValid(const WideString& base, int index) const;

private:
    static std::string NameFormProblem(const WideString& name);
    // Where the damaged file would be set aside now.
    std::filesystem::path FreeAsideName() const;
    // Sets a file that loaded as damaged aside; false, with SaveError, when
    // that failed.
    bool SetDamagedFileAside();
    bool NameTaken(const WideString& name, int index) const;

    std::vector<ISGroup> groups_;
    std::filesystem::path path_;
    GroupsFileInMemory* memory_ = nullptr;
    bool damaged_ = false;
    std::string loadProblem_;
    std::string saveError_;
};

}  // namespace halvork
