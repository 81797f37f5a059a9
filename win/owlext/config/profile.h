#pragma once
// The program's profile: a profile whose INI file always exists and is named
// by a full path: a file that does not exist is made empty at construction,
// and a bare name means the file of that name in the current folder.

#include "platform/ui/profile.h"

class VProfile : public owl::TProfile {
public:
    // fileName must not be null (assertion).
    VProfile(const char* section, const char* fileName);
};
