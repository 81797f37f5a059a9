#pragma once
// The rules of the receiver communication dialog's local side, apart from
// its window: the recent-folder list, and renaming and deleting a
// configuration of the log-group store.

#include <functional>
#include <string>
#include <vector>

#include "win/apps/dunmoth/quintabe/grouphlp.h"

enum VCommTextId : uint32_t {
    kCommOnlySchedules = 1508,
    kCommInvalidFolder = 1561,
    kCommCannotCreateFolder = 1562,
    kCommCannotRenameFile = 1563,
    kCommScheduleNotReceived = 1569,
    kCommSureToDelete = 1570,
    kCommFileExists = 1573,
    kCommScheduleNotSent = 1579,
    kCommCannotDeletePowerup = 1603,
    kCommCannotRenamePowerup = 1604,
    kCommReceivingSchedule = 1612,
    kCommCannotDeleteCaption = 1615,
    kCommCannotRenameCaption = 1616,
    kCommScheduleSendCaption = 1618,
    kCommOverwriteConfiguration = 1619,
    kCommChangeFolder = 17550,
    kCommCreateFolder = 17551,
    kCommRenameFile = 17552,
};

std::string sCommText(uint32_t id);

// Puts the folder at the top of the list, once.
void vPushRecentFolder(std::vector<std::string>& folders, const std::string& folder);

// What became of a rename or delete: a message for the user (0 for none),
// with its caption (0: the program's name), and whether the store changed.
struct VStoreChange {
    uint32_t message = 0;
    uint32_t caption = 0;
    bool changed = false;
    std::string name;  // the configuration's name afterwards
};

// Renames a configuration, keeping its logs, site and position. The new
// name passes the checks of the configuration editor; an existing other
// configuration of that name is replaced only when `overwrite` agrees.
VStoreChange vRenameConfiguration(VQuintabeGroupHelper& store, const std::string& from, const std::string& editText,
                                  const std::function<bool(const std::string& name)>& overwrite);
// "powerup" is never deleted; for another name, `confirm` asks first.
VStoreChange vDeleteConfiguration(VQuintabeGroupHelper& store, const std::string& name,
                                  const std::function<bool(const std::string& name)>& confirm);
// The store's configurations, in alphabetical order without regard to case.
std::vector<std::string> vListConfigurations(const VQuintabeGroupHelper& store);
