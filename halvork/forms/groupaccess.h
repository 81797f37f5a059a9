#pragma once
// What the windows share about the configurations: texts between the
// controls (UTF-8) and the records (UTF-16), the group manager's list, the
// rules for a configuration's name, the settings file, and the state one
// opening of the library sets (program folder, model, help file).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halvork/core/group.h"
#include "halvork/core/model.h"

namespace halvork {

// Until the group manager lands: the list in memory only.
class ISGroupManager {
public:
    std::vector<ISGroup> groups;
};

// Program folder (ending with a separator), model, help file.
void OpenLibrary(const std::string& programFolder, uint8_t model);
const std::filesystem::path& ProgramFolder();
// The program folder's "Redazuzedu.HLP" (no help file is installed on
// this system: the help call tells the user so).
std::string HelpFile();

std::string Ui(const WideString& text);
WideString Wide(const std::string& text);

std::unique_ptr<ISGroupManager> MakeGroupManager();
void LoadGroups(ISGroupManager& manager);
void SaveGroups(ISGroupManager& manager);
int GroupCount(const ISGroupManager& manager);
ISGroup& GroupAt(ISGroupManager& manager, int index);
// Appends a default group and returns it.
ISGroup& AddGroup(ISGroupManager& manager);
void DeleteGroup(ISGroupManager& manager, int index);
void RemoveLastGroup(ISGroupManager& manager);
std::unique_ptr<ISGroup> NewGroup();

inline std::string GroupName(const ISGroup& group) { return Ui(group.Name); }
inline std::string GroupDescription(const ISGroup& group) { return Ui(group.Description); }
inline void SetGroupName(ISGroup& group, const std::string& name) { group.SetName(Wide(name).c_str()); }

// The longest name the groups file keeps.
inline constexpr size_t kMaxNameChars = 49;
// Why a configuration cannot take `name` beside `others`: empty, too long
// for the groups file, or already used (ignoring case); empty when it can.
std::string NameRefusal(const std::string& name, const std::vector<std::string>& others);

// A text value of an INI-style settings file (at most `limit` characters;
// empty when missing). Reading leaves a missing file created empty, as the
// profile does; writing rewrites the file.
std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        size_t limit);
void WriteSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                  const std::string& value);

}  // namespace halvork
