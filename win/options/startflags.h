#pragma once
// The two per-user start-up flags: whether the welcome dialog opens when the
// program starts, and whether an old almanac is warned about. One key holds
// them for every reader and writer (the welcome dialog, the almanac warnings
// and the options page), and a flag never written yet counts as on.

#include "platform/os/registry.h"

inline constexpr const char* kProgramRegistryKey = "Software\\Travek\\Orbelle";

class VStartupFlags {
public:
    VStartupFlags();  // the current user's store
    explicit VStartupFlags(os::RegistryStore store);

    bool ShowWelcome() const { return Get("Welcome"); }
    bool CheckAlmanac() const { return Get("CheckAlmanac"); }
    // False, with a sentence in error, when the store cannot be saved.
    bool SetShowWelcome(bool on, std::string* error = nullptr) { return Set("Welcome", on, error); }
    bool SetCheckAlmanac(bool on, std::string* error = nullptr) { return Set("CheckAlmanac", on, error); }

private:
    bool Get(const char* name) const;
    bool Set(const char* name, bool on, std::string* error);

    os::RegistryStore store_;
};
