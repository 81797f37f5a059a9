#pragma once
// What the windows share about the configurations: texts between the
// controls (UTF-8) and the records (UTF-16), the rules for a configuration's
// name, the settings file, and the state one opening of the library sets
// (program folder, model, help file).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halvork/core/group.h"
#include "halvork/core/groupmanager.h"
#include "halvork/core/model.h"

namespace halvork {

// Program folder (ending with a separator; the help file lies there, and the
// groups file and "setup.ini" of older versions did) and model, for one
// opening of the library.
void OpenLibrary(const std::string& programFolder, uint8_t model);
// The program folder's "Redazuzedu.HLP". No help file is installed on this
// system: the help call tells the user so.
std::string HelpFile();

std::string Ui(const WideString& text);
WideString Wide(const std::string& text);

inline std::string GroupName(const ISGroup& group) { return Ui(group.Name); }
inline std::string GroupDescription(const ISGroup& group) { return Ui(group.Description); }
inline void SetGroupName(ISGroup& group, const std::string& name) { group.SetName(Wide(name).c_str()); }

// Why a configuration cannot take `name` beside `others`: already used
// (ignoring case), or not keepable in the groups file; empty when it can.
std::string NameRefusal(const std::string& name, const std::vector<std::string>& others);

// A text value of an INI-style settings file (at most `limit` characters;
// empty when missing). Reading leaves a missing file created empty, as the
// profile does; writing rewrites the file: false, with a sentence for the
// user in `error`, when the value could not be saved.
std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        size_t limit);
bool WriteSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                  const std::string& value, std::string* error = nullptr);

}  // namespace halvork
