/*
 * Keeps on/off flags as numbers under the program's registry key.
 */
#include "win/options/startflags.h"

VStartupFlags::VStartupFlags() : store_(os::UserRegistry()) {}

VStartupFlags::VStartupFlags(os::RegistryStore store) : store_(std::move(store)) {}

bool VStartupFlags::Get(const char* name) const {
    const auto value = store_.GetValue(kProgramRegistryKey, name);
    // A flag that was never written counts as on.
    if (!value)
        return true;
    const auto number = value->AsDWord();
    // A value that is not a number also reads as on; only a stored 0 means off.
    return !number || *number != 0;
}

bool VStartupFlags::Set(const char* name, bool on, std::string* error) {
    return store_.SetValue(kProgramRegistryKey, name, os::RegValue::DWord(on ? 1 : 0), error);
}
