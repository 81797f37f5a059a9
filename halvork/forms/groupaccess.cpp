/*
 * Carries names and settings between the windows' UTF-8 texts and the UTF-16 profile and group
 * code, with Wide and Ui as the two directions. ReadSetting and WriteSetting each open their own
 * profile, choose section and key, then act on it. OpenLibrary has to run before HelpFile, whose
 * path is built on the folder it sets.
 */
#include "halvork/forms/groupaccess.h"

#include "halvork/core/quarrprofile.h"
#include "platform/com/bstr.h"
#include "platform/os/textcase.h"

namespace halvork {

void OpenLibrary(const std::string& folder, uint8_t model)
{
    SetProgramFolder(folder);
    SetConfigurationModel(model);
}

std::string HelpFile() { return (ProgramFolder() / "Redazuzedu.HLP").string(); }

std::string Ui(const WideString& text) { return com::WideToUtf8(text); }
WideString Wide(const std::string& text) { return com::Utf8ToWide(text); }

std::string NameRefusal(const std::string& name, const std::vector<std::string>& others)
{
    // "Alpha" is refused beside "ALPHA". When renaming, leave the configuration's own name out of
    // `others`, or keeping it would be refused.
    for (const std::string& other : others)
        if (os::EqualsNoCase(name, other))
            return "The specified configuration name already exists.  Please use another configuration name.";
    // The groups file's own rules (empty, too long, characters it cannot keep).
    return ISGroupManager().CheckGroupName(Wide(name), -1);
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
    // The cut comes before the conversion, so `limit` counts UTF-16 units, not UTF-8 bytes.
    return Ui(value.substr(0, limit));
}

bool WriteSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                  const std::string& value, std::string* error)
{
    // The error code keeps a failure here from throwing; success is judged by the profile calls
    // below.
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    CQuarrProfile profile(file.u16string().c_str());
    profile.SetBaseSectionName(Wide(section).c_str());
    profile.SetBaseFieldName(Wide(key).c_str());
    std::string why;
    if (profile.WriteProfileString(Wide(value)) != kProfileOk)
        why = "the setting has no valid name";
    else if (profile.SaveProfile(&why))
        return true;
    if (error)
        *error = "The setting " + key + " could not be saved in " + file.string() + " (" + why +
                 "). Check that the folder exists and that you may write to it.";
    return false;
}

}  // namespace halvork
