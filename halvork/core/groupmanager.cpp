/*
 * Loads the list of configurations from the groups file and saves it back. A GroupStats section
 * holds the count and the names Group0, Group1 and so on, and each name is in turn the section of
 * its configuration, which is why names must be distinct and free of syntax characters. Loading
 * notes damage in the manager, and the next save uses that note to move the file aside before
 * writing. Saving first repairs names, then builds the whole text, and touches the stored file
 * last. The same steps work on a file in memory or on disk.
 */
#include "halvork/core/groupmanager.h"

#include <system_error>

#include "halvork/core/groupprofile.h"
#include "halvork/core/model.h"
#include "platform/os/atomicfile.h"
#include "platform/os/paths.h"

namespace halvork {
namespace {

std::filesystem::path g_programFolder;
// An empty settings folder stands for the user's configuration folder, while an empty program
// folder turns off the take-over of files from it. Both are shared by every manager, so set them
// before the first load.
std::filesystem::path g_settingsFolder;

const char16_t kStats[] = u"GroupStats";

WideString GroupKey(int index) {
    const std::string text = "Group" + std::to_string(index);
    return WideString(text.begin(), text.end());
}

// Characters that would break the link between a GroupN value and its
// section: brackets and "=" of the line syntax, quotes that reading strips,
// and control characters (line breaks).
bool IsForbidden(char16_t c) { return c < 0x20 || c == u'[' || c == u']' || c == u'=' || c == u'"'; }

// The n-th name a damaged file may be kept under: NAME.damaged, NAME.damaged1 ...
std::filesystem::path AsideName(const std::filesystem::path& file, size_t n) {
    std::filesystem::path aside = file;
    // Appends to the file name itself, where "/=" would add a path component: HvKgroups.ini
    // becomes HvKgroups.ini.damaged, and with n = 2 HvKgroups.ini.damaged2.
    aside += n == 0 ? std::string(".damaged") : ".damaged" + std::to_string(n);
    return aside;
}

}  // namespace

void SetProgramFolder(const std::filesystem::path& folder) { g_programFolder = folder; }
const std::filesystem::path& ProgramFolder() { return g_programFolder; }

void SetSettingsFolder(const std::filesystem::path& folder) { g_settingsFolder = folder; }
std::filesystem::path SettingsFolder() { return g_settingsFolder.empty() ? os::UserConfigFolder() : g_settingsFolder; }

void TakeOverSettingsFile(const std::filesystem::path& old, const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // exists() returns false on an error too, so ec is tested right after it: a file whose
    // presence can't be determined is not treated as missing.
    if (old.empty() || fs::exists(file, ec) || ec || !fs::is_regular_file(old, ec))
        return;
    // A failed take-over leaves the old file where it is and the new one
    // missing: the next load tries again.
    fs::create_directories(file.parent_path(), ec);
    fs::copy_file(old, file, ec);
}

std::filesystem::path GroupsFilePath() {
    return SettingsFolder() / (IsHalvorEDx() ? "HvEgroups.ini" : "HvKgroups.ini");
}

// Adds to the list instead of replacing it, so a second call on the same manager appends the
// file's groups again. Problems are reported through LoadProblem, and a damaged file adds no
// group.
void ISGroupManager::LoadGroups() {
    namespace fs = std::filesystem;
    if (!memory_) {
        const fs::path folder = SettingsFolder();
        std::error_code ec;
        // "groups.ini" is the HalvorK file of the oldest versions.
        const fs::path oldFile = folder / "groups.ini";
        const fs::path takeOver = folder / "HvKgroups.ini";
        if (fs::exists(oldFile, ec) && !fs::exists(takeOver, ec) && !ec)
            fs::rename(oldFile, takeOver, ec);  // a failed take-over leaves both as they are
        if (!g_programFolder.empty()) {
            // Runs after the rename above, so an old file in the settings folder wins over one in
            // the program folder. Of the program folder's files, the one with the current name is
            // tried before groups.ini, which is skipped once the target exists.
            TakeOverSettingsFile(g_programFolder / GroupsFilePath().filename(), GroupsFilePath());
            TakeOverSettingsFile(g_programFolder / "groups.ini", takeOver);
        }
    }

    // Kept for the later save, which then goes to the file that was loaded even if the model or
    // the settings folder changes in between.
    path_ = GroupsFilePath();
    damaged_ = false;
    loadProblem_.clear();
    CGroupProfile profile = memory_ ? CGroupProfile(memory_->file) : CGroupProfile(path_.u16string().c_str());
    const auto damaged = [&](const std::string& why) {
        damaged_ = true;
        loadProblem_ = "The configurations file " + path_.string() + " " + why +
                       ", so no configuration was loaded. The file is kept as it is and set aside (" +
                       FreeAsideName().filename().string() + ") when the configurations are saved.";
    };
    if (profile.LoadFailed()) {
        damaged("could not be read whole");
        return;
    }
    profile.SetBaseSectionName(kStats);
    profile.SetBaseFieldName(u"NumGroups");
    int16_t count = 0;
    if (profile.GetProfileShort(&count) != kProfileOk) {
        // A text without any content means there are no configurations yet and is not damage;
        // content without a count is.
        if (!profile.Buffer().Text().empty())
            damaged("has no count of configurations");
        profile.CloseProfile();
        return;
    }
    if (count < 0) {
        damaged("has a negative count of configurations");
        return;
    }
    // All names are read before the first group is added, so a gap leaves the list unchanged. With
    // a count of 3 and no Group2, the message speaks of configuration 3 and nothing is loaded.
    std::vector<WideString> names;
    for (int i = 0; i < count; ++i) {
        const WideString key = GroupKey(i);
        profile.SetBaseFieldName(key.c_str());
        WideString name;
        if (profile.GetProfileString(&name) != kProfileOk) {
            damaged("lacks the name of configuration " + std::to_string(i + 1));
            return;
        }
        names.push_back(std::move(name));
    }
    groups_.reserve(groups_.size() + names.size());
    for (const WideString& name : names) {
        // The section name must be set before ReadGroup, which fills the group just added from it.
        profile.SetBaseSectionName(name.c_str());
        profile.ReadGroup(AddGroup());
    }
    profile.CloseProfile();
}

// Names repaired here change in the list itself and stay changed even if the save fails later. On
// false, SaveError's text is in saveError_.
bool ISGroupManager::SaveGroups() {
    saveError_.clear();
    if (path_.empty())
        path_ = GroupsFilePath();
    // The count is written and read as an int16_t, whose largest value is 32767.
    if (groups_.size() > 32767) {
        saveError_ = "There are more configurations than the configurations file can hold (32767); delete some.";
        return false;
    }
    // Earlier groups keep their names; a later one of the same name is renamed.
    for (size_t i = 0; i < groups_.size(); ++i) {
        ISGroup& group = groups_[i];
        bool takenBefore = false;
        // Compares the 8-bit forms, as two names that differ only in wide characters may be one
        // section in the file. MakeGroupNameValid looks at later groups as well: "A", "A", "A (2)"
        // becomes "A", "A (3)", "A (2)".
        for (size_t j = 0; j < i && !takenBefore; ++j)
            takenBefore = WideToAnsi(groups_[j].Name) == WideToAnsi(group.Name);
        if (takenBefore || !NameFormProblem(group.Name).empty())
            group.Name = MakeGroupNameValid(group.Name, static_cast<int>(i));
    }

    // Built in memory and saved in one step below. With distinct names every
    // section is new, so writing each into a text of its own and joining them
    // gives the bytes of writing all into one, without searching the whole
    // file for every key.
    CGroupProfile stats(nullptr);
    stats.SetBaseSectionName(kStats);
    stats.SetBaseFieldName(u"NumGroups");
    const int16_t count = static_cast<int16_t>(groups_.size());
    stats.WriteProfileShort(&count);
    for (size_t i = 0; i < groups_.size(); ++i) {
        const WideString key = GroupKey(static_cast<int>(i));
        stats.SetBaseFieldName(key.c_str());
        stats.WriteProfileString(groups_[i].Name);
    }
    std::string text = stats.Buffer().Text();
    for (const ISGroup& group : groups_) {
        CGroupProfile section(nullptr);
        section.WriteGroup(group);
        text += section.Buffer().Text();
    }

    // Done once the new text is complete and before anything is written. If the damaged file can't
    // be moved, the save stops here and that file stays in place.
    if (damaged_ && !SetDamagedFileAside())
        return false;
    if (memory_) {
        memory_->file.bytes = std::move(text);
        return true;
    }
    std::string why;
    std::error_code ec;
    // An error is not reported here: without the folder the write below fails and gives the
    // reason.
    std::filesystem::create_directories(path_.parent_path(), ec);  // a first save
    if (!os::SaveFileAtomically(path_, text, &why)) {
        saveError_ = "The configurations could not be saved to " + path_.string() + ": " + why;
        return false;
    }
    return true;
}

std::filesystem::path ISGroupManager::FreeAsideName() const {
    if (memory_)
        return AsideName(path_, memory_->setAside.size());
    std::error_code ec;
    size_t n = 0;
    // Earlier damaged files are kept: with .damaged and .damaged1 present, the result is
    // .damaged2. An error makes exists() return false and so ends the search.
    while (std::filesystem::exists(AsideName(path_, n), ec))
        ++n;
    return AsideName(path_, n);
}

bool ISGroupManager::SetDamagedFileAside() {
    if (memory_) {
        if (memory_->file.bytes) {
            memory_->setAside.push_back(std::move(*memory_->file.bytes));
            // A moved-from string would still count as a file that is present; reset makes it
            // missing, as the rename does on disk.
            memory_->file.bytes.reset();
            damaged_ = false;
        }
        return true;
    }
    std::error_code ec;
    // With the file gone since the load there is nothing to keep, so the save may go on.
    if (!std::filesystem::exists(path_, ec))
        return true;
    const std::filesystem::path aside = FreeAsideName();
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        saveError_ = "The damaged configurations file " + path_.string() + " could not be set aside as " +
                     aside.string() + " (" + ec.message() + "), so the configurations were not saved.";
        return false;
    }
    damaged_ = false;
    return true;
}

// The reference holds until the list next grows or loses this group, since growth may move the
// elements.
ISGroup& ISGroupManager::AddGroup() { return groups_.emplace_back(); }

// An index out of range is ignored. The groups behind the deleted one move down by one, so indexes
// held elsewhere must follow.
void ISGroupManager::DeleteGroup(int index) {
    if (index >= 0 && index < GetGroupCount())
        groups_.erase(groups_.begin() + index);
}

void ISGroupManager::RemoveLastGroup() {
    if (!groups_.empty())
        groups_.pop_back();
}

// The group at index is left out, so that a configuration may keep its own name; an index of -1
// compares with the whole list.
bool ISGroupManager::NameTaken(const WideString& name, int index) const {
    // The file compares the 8-bit forms.
    const std::string ansi = WideToAnsi(name);
    for (size_t i = 0; i < groups_.size(); ++i)
        if (static_cast<int>(i) != index && WideToAnsi(groups_[i].Name) == ansi)
            return true;
    return false;
}

// Judges the name by itself, without the other groups. SaveGroups relies on it to decide which
// names need repair, and CheckGroupName adds the test for duplicates.
std::string ISGroupManager::NameFormProblem(const WideString& name) {
    if (name.empty())
        return "Enter a name for the configuration.";
    if (name.size() > kMaxGroupNameLength)
        return "A configuration name has at most 49 characters; shorten the name.";
    for (char16_t c : name)
        if (IsForbidden(c))
            return "A configuration name may not hold [ ] = \" or line breaks; remove them from the name.";
    return "";
}

std::string ISGroupManager::CheckGroupName(const WideString& name, int index) const {
    if (std::string problem = NameFormProblem(name); !problem.empty())
        return problem;
    if (NameTaken(name, index))
        return "A configuration of this name exists already; choose another name.";
    return "";
}

// Forbidden characters are dropped, not replaced: "Base[1]" becomes "Base1", and a name of nothing
// else becomes "Configuration".
WideString ISGroupManager::MakeGroupNameValid(const WideString& base, int index) const {
    WideString name;
    for (char16_t c : base)
        if (!IsForbidden(c))
            name.push_back(c);
    if (name.empty())
        name = u"Configuration";
    // The minimum matters, because resize to the limit alone would pad a short name with null
    // characters.
    name.resize(std::min(name.size(), kMaxGroupNameLength));
    WideString candidate = name;
    for (int n = 2; NameTaken(candidate, index); ++n) {
        const std::string tail = " (" + std::to_string(n) + ")";
        // The name gives way to the number: with a limit of 49, " (2)" takes 4 characters and at
        // most 45 of the name remain. Each n gives a different tail, so the loop ends after at
        // most as many tries as there are groups.
        candidate = name.substr(0, kMaxGroupNameLength - tail.size()) + WideString(tail.begin(), tail.end());
    }
    return candidate;
}

}  // namespace halvork
