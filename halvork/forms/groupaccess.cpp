#include "halvork/forms/groupaccess.h"

#include "halvork/core/quarrprofile.h"
#include "platform/com/bstr.h"
#include "platform/os/textcase.h"

namespace halvork {

namespace {
std::filesystem::path programFolder;
}  // namespace

void OpenLibrary(const std::string& folder, uint8_t model)
{
    programFolder = folder;
    SetConfigurationModel(model);
}

const std::filesystem::path& ProgramFolder() { return programFolder; }

std::string HelpFile() { return (programFolder / "Redazuzedu.HLP").string(); }

std::string Ui(const WideString& text) { return com::WideToUtf8(text); }
WideString Wide(const std::string& text) { return com::Utf8ToWide(text); }

std::unique_ptr<ISGroupManager> MakeGroupManager() { return std::make_unique<ISGroupManager>(); }
void LoadGroups(ISGroupManager&) {}
void SaveGroups(ISGroupManager&) {}
int GroupCount(const ISGroupManager& manager) { return static_cast<int>(manager.groups.size()); }
ISGroup& GroupAt(ISGroupManager& manager, int index) { return manager.groups.at(static_cast<size_t>(index)); }
ISGroup& AddGroup(ISGroupManager& manager) { return manager.groups.emplace_back(); }
void DeleteGroup(ISGroupManager& manager, int index)
{
    manager.groups.erase(manager.groups.begin() + index);
}
void RemoveLastGroup(ISGroupManager& manager) { manager.groups.pop_back(); }
std::unique_ptr<ISGroup> NewGroup() { return std::make_unique<ISGroup>(); }

std::string NameRefusal(const std::string& name, const std::vector<std::string>& others)
{
    if (name.empty())
        return "Please enter a name for the configuration.";
    if (Wide(name).size() > kMaxNameChars)
        return "The configuration name can have at most 49 characters.  Please use a shorter name.";
    for (const std::string& other : others)
        if (os::EqualsNoCase(name, other))
            return "The specified configuration name already exists.  Please use another configuration name.";
    return {};
}

std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        size_t limit)
{
    CQuarrProfile profile(file.u16string().c_str());
    profile.SetBaseSectionName(Wide(section).c_str());
    profile.SetBaseFieldName(Wide(key).c_str());
    WideString value;
    if (profile.GetProfileString(&value) != kProfileOk)
        return {};
    return Ui(value.substr(0, limit));
}

void WriteSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                  const std::string& value)
{
    CQuarrProfile profile(file.u16string().c_str());
    profile.SetBaseSectionName(Wide(section).c_str());
    profile.SetBaseFieldName(Wide(key).c_str());
    profile.WriteProfileString(Wide(value));
}

}  // namespace halvork
