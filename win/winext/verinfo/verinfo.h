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

// The lookup in one module's version resource, under which the reader names its keys.
class TProjectRCVersionImp {
public:
    // Over a resource (not owned); a null resource answers false to every question.
    explicit TProjectRCVersionImp(const TVersionResource* resource) : resource_(resource) {}
    virtual ~TProjectRCVersionImp() = default;

protected:
    // The text stored under `key`; false when the module has no version data or not that key.
    bool QueryValue(const char* key, std::string& out) const;
    bool QueryFixed(TFixedVersionInfo& out) const;

private:
    const TVersionResource* resource_;
};

class TProjectRCVersion : public TProjectRCVersionImp {
public:
    explicit TProjectRCVersion(const TVersionResource* resource) : TProjectRCVersionImp(resource) {}

    // Each sets `out` and returns true when the resource has the key.
    virtual bool GetComments(std::string& out) const { return QueryValue("Comments", out); }
    virtual bool GetProductName(std::string& out) const { return QueryValue("ProductName", out); }
    virtual bool GetProductVersion(std::string& out) const { return QueryValue("ProductVersion", out); }
    virtual bool GetLegalNotice(std::string& out) const { return QueryValue("LegalCopyright", out); }
    virtual bool GetLegalTrademarks(std::string& out) const { return QueryValue("LegalTrademarks", out); }
    virtual bool GetSpecialBuild(std::string& out) const { return QueryValue("SpecialBuild", out); }
    virtual bool GetPrivateBuild(std::string& out) const { return QueryValue("PrivateBuild", out); }
    virtual bool GetCompanyName(std::string& out) const { return QueryValue("CompanyName", out); }
    virtual bool GetBuildNumber(std::string& out) const { return QueryValue("BuildNumber", out); }
    virtual bool GetBuildDateTime(std::string& out) const { return QueryValue("BuildDateTime", out); }
    virtual bool GetPondrelVersion(std::string& out) const { return QueryValue("PondrelVersion", out); }
    virtual bool GetFixedFileInfo(TFixedVersionInfo& out) const { return QueryFixed(out); }
};

// The running program's version record, from the build.
const TVersionResource& ProgramVersionResource();
std::unique_ptr<TProjectRCVersion> ProgramVersion();
int iProgramMajorVersion();
int iProgramMinorVersion();
