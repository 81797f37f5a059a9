#pragma once
// A path split into drive, folder, base name and extension. Both '\' and '/'
// separate folders, so paths written on either system split alike.

#include <string>

struct VPathParts {
    std::string drive;      // "C:" or "//server/share", else empty
    std::string directory;  // up to and including the last separator
    std::string name;
    std::string extension;  // with its point
};

VPathParts vSplitPath(const std::string& path);
std::string strJoinPath(const VPathParts& parts);
