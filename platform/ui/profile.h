#pragma once
// A profile: one section of one INI file, read and written with the Windows
// profile rules (platform/os/profile.h). Every call goes to the file: nothing
// is cached, so another writer's change is seen at the next read.

#include <string>

namespace owl {

class TProfile {
public:
    TProfile(const std::string& section, const std::string& fileName);
    virtual ~TProfile() = default;

    // The value into buffer (at most size - 1 characters and a NUL), or the
    // default. True when the key was found.
    bool GetString(const char* key, char* buffer, unsigned size, const char* defaultValue = "") const;
    int GetInt(const char* key, int defaultValue = 0) const;
    bool WriteString(const char* key, const char* value);
    bool WriteInt(const char* key, int value);

    const std::string& GetSection() const { return Section; }
    const std::string& GetFileName() const { return FileName; }

private:
    std::string Section;
    std::string FileName;
};

}  // namespace owl
