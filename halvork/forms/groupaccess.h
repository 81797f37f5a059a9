#pragma once
// The windows' side of the configuration records: names and descriptions
// as UTF-8 for the controls, the group manager's list, and the settings
// file read and written through the profile class.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace halvork {

class ISGroup;
class ISGroupManager;

std::unique_ptr<ISGroupManager> MakeGroupManager();
void LoadGroups(ISGroupManager& manager);
void SaveGroups(ISGroupManager& manager);
int GroupCount(const ISGroupManager& manager);
ISGroup& GroupAt(ISGroupManager& manager, int index);
const ISGroup& GroupAt(const ISGroupManager& manager, int index);
// Appends a default group and returns it.
ISGroup& AddGroup(ISGroupManager& manager);
void DeleteGroup(ISGroupManager& manager, int index);
void RemoveLastGroup(ISGroupManager& manager);
std::unique_ptr<ISGroup> NewGroup();

std::string GroupName(const ISGroup& group);
std::string GroupDescription(const ISGroup& group);
void SetGroupName(ISGroup& group, const std::string& name);

// Why a configuration cannot take `name` beside `others`: empty, too long
// for the groups file, or already used (ignoring case); empty when it can.
std::string NameRefusal(const std::string& name, const std::vector<std::string>& others);

// A text value of an INI-style settings file (at most `limit` characters;
// empty when missing). Reading creates a missing file empty, as the
// profile does; writing rewrites the file.
std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        size_t limit);
void WriteSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                  const std::string& value);

// The library's help file: the program folder's "Redazuzedu.HLP".
std::string HelpFile();

}  // namespace halvork
