#pragma once
// Accepts only the path of an existing folder that can be listed. Also used
// without an edit, as a folder-exists test.

#include <string>

#include "platform/ui/filtval.h"

class VDirectoryValidator : public owl::TValidator {
public:
    VDirectoryValidator() = default;

    bool IsValid(const std::string& path) override;
    // Names the path checked last.
    void Error(owl::TWindow* owner) override;

    const std::string& LastPath() const { return lastPath_; }

private:
    std::string lastPath_;
};

// The characters allowed in the names of cities and of sites in their tables.
owl::TCharSet CityNameCharSet();
owl::TCharSet SiteNameCharSet();
