#pragma once
// A profile: one section of one INI file, read and written with the Windows
// profile rules (platform/os/profile.h). The file always exists and is named
// by a full path: a file that does not exist is made empty at construction,
// and a bare name means the file of that name in the current folder.

#include <string>

class VProfile {
public:
    // fileName must not be null (assertion).
    VProfile(const char* section, const char* fileName);

    // The value into buffer (at most size - 1 characters and a NUL), or the
    // default. True when the key was found.
    bool GetString(const char* key, char* buffer, unsigned size, const char* defaultValue = "") const;
    int GetInt(const char* key, int defaultValue = 0) const;
    bool WriteString(const char* key, const char* value);
    bool WriteInt(const char* key, int value);

    const std::string& GetSection() const { return section_; }
    const std::string& GetFileName() const { return file_; }

private:
    std::string section_;
    std::string file_;
};
