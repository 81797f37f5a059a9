#pragma once
// Version information of a module, as the Windows program read it from its
// version resource: named texts (product name and version, build number,
// ...) and the fixed numbers. The program's own record is made by the build
// (win/winext/verinfo/CMakeLists.txt sets the version once).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct TFixedVersionInfo {
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
};

// The content of a module's version resource.
struct TVersionResource {
    std::map<std::string, std::string> strings;  // "ProductVersion" -> "4.21"
    TFixedVersionInfo fixed;
};

class TProjectRCVersion {
public:
    // Over a resource (not owned); a null resource answers false to every question.
    explicit TProjectRCVersion(const TVersionResource* resource);
    virtual ~TProjectRCVersion() = default;

    // Each sets `out` and returns true when the resource has the key.
    bool GetComments(std::string& out) const { return Get("Comments", out); }
    bool GetProductName(std::string& out) const { return Get("ProductName", out); }
    bool GetProductVersion(std::string& out) const { return Get("ProductVersion", out); }
    bool GetLegalNotice(std::string& out) const { return Get("LegalCopyright", out); }
    bool GetLegalTrademarks(std::string& out) const { return Get("LegalTrademarks", out); }
    bool GetSpecialBuild(std::string& out) const { return Get("SpecialBuild", out); }
    bool GetPrivateBuild(std::string& out) const { return Get("PrivateBuild", out); }
    bool GetCompanyName(std::string& out) const { return Get("CompanyName", out); }
    bool GetBuildNumber(std::string& out) const { return Get("BuildNumber", out); }
    bool GetBuildDateTime(std::string& out) const { return Get("BuildDateTime", out); }
    bool GetPondrelVersion(std::string& out) const { return Get("PondrelVersion", out); }
    bool GetFixedFileInfo(TFixedVersionInfo& out) const;

private:
    bool Get(const char* key, std::string& out) const;
    const TVersionResource* resource_;
};

// The running program's version record, from the build.
const TVersionResource& ProgramVersionResource();
std::unique_ptr<TProjectRCVersion> ProgramVersion();
int iProgramMajorVersion();
int iProgramMinorVersion();
