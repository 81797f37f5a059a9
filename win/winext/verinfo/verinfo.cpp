/*
 * Answers version questions from a resource record and builds the program's own record out of the
 * build's macros. Readers hold a plain pointer to a record, so the program's one lives in a
 * function static that every reader shares.
 */
#include "win/winext/verinfo/verinfo.h"

#include "verbuild.h"

bool TProjectRCVersionImp::QueryValue(const char* key, std::string& out) const {
    if (!resource_)
        return false;
    const auto at = resource_->strings.find(key);
    // A missing key returns before `out` is touched, so callers keep what they had.
    if (at == resource_->strings.end())
        return false;
    out = at->second;
    return true;
}

bool TProjectRCVersionImp::QueryFixed(TFixedVersionInfo& out) const {
    if (!resource_)
        return false;
    out = resource_->fixed;
    return true;
}

int iProgramMajorVersion() { return ORBELLE_VERSION_MAJOR; }
int iProgramMinorVersion() { return ORBELLE_VERSION_MINOR; }

const TVersionResource& ProgramVersionResource() {
    // The lambda fills the record once, on the first call; the reference stays valid until the
    // program ends.
    static const TVersionResource resource = [] {
        TVersionResource r;
        const std::string version =
            std::to_string(ORBELLE_VERSION_MAJOR) + "." + std::to_string(ORBELLE_VERSION_MINOR);
        r.strings = {
            {"ProductName", "Orbelle"},
            {"ProductVersion", version},
            {"FileVersion", version},
            {"BuildNumber", ORBELLE_BUILD_NUMBER},
            {"BuildDateTime", ORBELLE_BUILD_DATE_TIME},
            {"PrivateBuild", ""},
        };
        // Only major and minor come from the build; the last two numbers stay 0.
        r.fixed = {ORBELLE_VERSION_MAJOR, ORBELLE_VERSION_MINOR, 0, 0};
        return r;
    }();
    return resource;
}

std::unique_ptr<TProjectRCVersion> ProgramVersion() {
    return std::make_unique<TProjectRCVersion>(&ProgramVersionResource());
}
