/*
 * Holds the texts of the communication dialog and the rules for its recent folders and stored
 * configurations. Renaming and deleting work on the store passed in and ask their questions
 * through a callback, so they need no window. Both report through a VStoreChange, whose message
 * and caption numbers can be turned into text by sCommText. A rename is a copy under a new name:
 * the contents are read, the old group is deleted, then a new group is added and filled.
 */
#include "win/apps/dunmoth/quintabe/comm/commrules.h"

#include <algorithm>

#include "indep/strutil/strutil.h"
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/dunmoth/quintabe/editors/groupcheck.h"

namespace {

// The '%s' marks are returned as they stand; whoever shows a text fills them in. The rename text
// needs two names, the old and the new.
constexpr os::StringEntry kEntries[] = {
    {kCommOnlySchedules, "Can only send schedules to the receiver."},
    {kCommInvalidFolder, "'%s' is an invalid directory."},
    {kCommCannotCreateFolder, "Unable to create directory '%s'.  Access is denied."},
    {kCommCannotRenameFile, "Unable to rename file '%s' to '%s'."},
    {kCommScheduleNotReceived, "Could not download schedule from the Receiver."},
    {kCommSureToDelete, "Are you sure you want to delete '%s'?"},
    {kCommFileExists, "File '%s' already exists."},
    {kCommScheduleNotSent, "Could not send schedule file to Receiver."},
    {kCommCannotDeletePowerup, "Cannot delete \"powerup\" configuration"},
    {kCommCannotRenamePowerup, "Cannot rename \"powerup\" configuration"},
    {kCommReceivingSchedule, "Receiving a schedule from the receiver"},
    {kCommCannotDeleteCaption, "Cannot Delete"},
    {kCommCannotRenameCaption, "Cannot Rename"},
    {kCommScheduleSendCaption, "Schedule Transmit Failed"},
    {kCommOverwriteConfiguration, "A configuration named '%s' exists already. Replace it?"},
    {kCommChangeFolder, "Change Directory"},
    {kCommCreateFolder, "Create Directory"},
    {kCommRenameFile, "Rename File"},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");

// Case is ignored, so "PowerUp" is protected too.
bool IsPowerup(const std::string& name) { return iStrCmpI(name.c_str(), "powerup") == 0; }

// The listed name equal to `name` without regard to case, or "".
std::string Listed(const VQuintabeGroupHelper& store, const std::string& name) {
    // Returns the store's own spelling, which the caller then shows to the user and passes to
    // DeleteGroup.
    for (const std::string& listed : vListConfigurations(store))
        if (iStrCmpI(listed.c_str(), name.c_str()) == 0)
            return listed;
    return {};
}

}  // namespace

std::string sCommText(uint32_t id) {
    for (const os::StringEntry& e : kEntries)
        if (e.id == id)
            return e.text;
    // Numbers not in this table go to the editor's texts. That lets a refusal from
    // uCheckGroupName, which vRenameConfiguration passes on as its message, be looked up here as
    // well.
    return sEditorText(id);
}

// The comparison is exact, so two spellings of a folder count as two. {A, B, C} with B pushed
// becomes {B, A, C}. The folder argument must not refer to an element of the list, since the erase
// moves elements before the insert reads it.
void vPushRecentFolder(std::vector<std::string>& folders, const std::string& folder) {
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.insert(folders.begin(), folder);
}

std::vector<std::string> vListConfigurations(const VQuintabeGroupHelper& store) {
    std::vector<std::string> names;
    std::string name;
    // Groups are numbered from 1 and the first key without a name ends the loop, so the numbering
    // must have no gaps.
    for (int n = 1; store.GetGroupNameByKey(name, store.GroupKey(n).c_str()); ++n)
        names.push_back(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return iStrCmpI(a.c_str(), b.c_str()) < 0; });
    return names;
}

VStoreChange vRenameConfiguration(VQuintabeGroupHelper& store, const std::string& from, const std::string& editText,
                                  const std::function<bool(const std::string&)>& overwrite) {
    VStoreChange result;
    // Set first so that each early return reports the old name with changed still false.
    result.name = from;
    if (IsPowerup(from)) {
        result.message = kCommCannotRenamePowerup;
        result.caption = kCommCannotRenameCaption;
        return result;
    }
    if (unsigned refused = uCheckGroupName(editText)) {
        result.message = refused;
        return result;
    }
    const std::string to = sGroupNameFromEdit(editText);
    // Only an exact match ends here; changing "Base" to "BASE" is a real rename and goes on.
    if (to == from)
        return result;
    const std::string existing = Listed(store, to);
    // When only the case changes, the listed name found is the configuration itself, so nothing is
    // asked and nothing is replaced.
    if (!existing.empty() && iStrCmpI(existing.c_str(), from.c_str()) != 0) {
        // Replacing a configuration deletes it, hence the message about deleting although the user
        // asked for a rename.
        if (IsPowerup(existing)) {
            result.message = kCommCannotDeletePowerup;
            result.caption = kCommCannotDeleteCaption;
            return result;
        }
        // A refusal is the user's own choice, so it returns without a message.
        if (!overwrite(existing))
            return result;
        store.DeleteGroup(existing.c_str());
    }
    // All three parts must be in memory before the old group goes, as they are written back from
    // these copies.
    const LogInfoList logs = store.ReadLogs(from.c_str());
    const StaticSiteInfoBlock site = store.ReadSiteInfo(from.c_str());
    const PositionInfoBlock position = store.ReadPositionInfo(from.c_str());
    // The old group goes before the new one is added, so a rename that changes only the case never
    // has both spellings in the store.
    store.DeleteGroup(from.c_str());
    store.AddGroup(to.c_str(), true);
    if (!logs.empty())
        store.WriteLogs(logs, to.c_str());
    store.WriteSiteInfo(to.c_str(), site);
    store.WritePositionInfo(to.c_str(), position);
    result.changed = true;
    result.name = to;
    return result;
}

VStoreChange vDeleteConfiguration(VQuintabeGroupHelper& store, const std::string& name,
                                  const std::function<bool(const std::string&)>& confirm) {
    VStoreChange result;
    result.name = name;
    if (IsPowerup(name)) {
        result.message = kCommCannotDeletePowerup;
        result.caption = kCommCannotDeleteCaption;
        return result;
    }
    if (!confirm(name))
        return result;
    // Reports what the store answered; the message stays 0 even when nothing was deleted.
    result.changed = store.DeleteGroup(name.c_str());
    return result;
}
