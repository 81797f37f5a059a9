/*
 * Serves typed settings from one section of an INI file by forwarding each call to a VProfile. The
 * constructor stores the path and calls SetSection, which builds the profile; later section
 * changes rebuild it over the same path. Reads and writes reach it through Profile(), which throws
 * when there is none.
 */
#include "win/owlext/config/cfgmng.h"

#include <new>

VConfigManagerAbstract* VConfigManagerAbstract::Create(int kind, const char* section,
                                                       const char* filePath) {
    if (kind != kProfile) return nullptr;
    try {
        return new VConfigManagerProfile(section, filePath);
    } catch (const std::bad_alloc&) {
        throw VXManager("Can't allocate configuration manager");
    }
}

bool VConfigManagerAbstract::GetBool(const char* key, bool* value, bool defaultValue) {
    int number = defaultValue ? 1 : 0;
    // The default travels through GetInt as 1 or 0, so a missing key with a true default leaves
    // number at 1 and gives true.
    if (!GetInt(key, &number, number)) return false;
    if (!value) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    *value = number != 0;
    return true;
}

VConfigManagerProfile::VConfigManagerProfile(const char* section, const char* filePath) {
    if (!filePath) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    filePath_ = filePath;
    // filePath_ must be set first, since SetSection opens the profile on it.
    SetSection(section);
}

void VConfigManagerProfile::SetSection(const char* section) {
    // The old profile goes before the new one is built, so if construction throws, later reads and
    // writes throw in Profile().
    profile_.reset();
    try {
        profile_ = std::make_unique<VProfile>(section, filePath_.c_str());
    } catch (const std::bad_alloc&) {
        throw VXManager("Can't allocate VProfile");
    }
}

VProfile& VConfigManagerProfile::Profile() {
    if (!profile_) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    return *profile_;
}

bool VConfigManagerProfile::GetString(const char* key, char* buffer, unsigned size) {
    // Without room for the NUL there is no buffer[0] to test below.
    if (!buffer || size == 0) return false;
    Profile().GetString(key, buffer, size, "");
    return buffer[0] != '\0';
}

bool VConfigManagerProfile::WriteString(const char* key, const char* text) {
    return Profile().WriteString(key, text);
}

bool VConfigManagerProfile::GetInt(const char* key, int* value, int defaultValue) {
    if (!value) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
    *value = Profile().GetInt(key, defaultValue);
    return true;
}

bool VConfigManagerProfile::WriteInt(const char* key, int value) { return Profile().WriteInt(key, value); }

bool VConfigManagerProfile::GetBool(const char* key, bool* value, bool defaultValue) {
    return VConfigManagerAbstract::GetBool(key, value, defaultValue);
}
