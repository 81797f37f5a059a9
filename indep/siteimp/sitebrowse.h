#pragma once
// Sources of points to import: each turns one file into a sequence of
// candidate points. Every failure is a VXSiteBrowser with a code whose
// message the import dialog shows.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/coordinate.h"
#include "platform/dbase/dbase.h"

inline constexpr int kImportNameLength = 32;

struct VSiteImportData {
    VCoordinate coordinate;  // x longitude, y latitude (radians), z height
    std::string name;        // at most 32 characters
};

class VXSiteBrowser {
public:
    enum Code {
        OutOfMemory = 0,
        EmptyDatabase = 1,
        CorruptedFile = 2,
        NotFound = 3,
        AccessDenied = 4,
        InvalidFormat = 5,
        InvalidHeader = 6,
    };
    explicit VXSiteBrowser(int code) : code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// The message shown in the import table for a source error code.
const char* lpszSiteBrowserMessage(int code);

class VSiteBrowserAbstractBridge {
public:
    virtual ~VSiteBrowserAbstractBridge() = default;
    virtual bool IsValid() = 0;
    // The current candidate; moves to the next.
    virtual VSiteImportData Current() = 0;
    virtual void First() = 0;
};

// A source over a dBASE table with name, latitude, longitude and height
// fields (degrees and metres).
class VSiteBrowserDBFAbstractBridge : public VSiteBrowserAbstractBridge {
public:
    ~VSiteBrowserDBFAbstractBridge() override { Close(); }
    bool IsValid() override;
    VSiteImportData Current() override;
    void First() override;
    virtual void Close();

protected:
    virtual void FillCoordinates(VSiteImportData& candidate, double latitude, double longitude, double height);
    virtual bool Open(const std::filesystem::path& path);
    // Binds the four fields; a table without one of them is an invalid format.
    void Bind(const char* name, const char* lat, const char* lon, const char* height);
    bool HasUndeletedRecord();

    Code4 code_;
    std::unique_ptr<Data4> table_;
    Field4 height_, latitude_, longitude_, name_;
};

class VSiteBrowserCityBridge : public VSiteBrowserDBFAbstractBridge {
public:
    explicit VSiteBrowserCityBridge(const std::filesystem::path& path);
};

// Another project of this program: the site table beside its project file.
class VSiteBrowserOvbBridge : public VSiteBrowserDBFAbstractBridge {
public:
    explicit VSiteBrowserOvbBridge(const std::filesystem::path& projectFile);
};

// A survey project (file type 23): its SITE.DBF.
class VSiteBrowserMwqBridge : public VSiteBrowserDBFAbstractBridge {
public:
    explicit VSiteBrowserMwqBridge(const std::filesystem::path& projectFile);
};

// The site table a survey project file names (VXSiteBrowser on failure).
std::filesystem::path MwqSiteTablePath(const std::filesystem::path& projectFile);

using VSiteBridgeCreator = std::function<std::unique_ptr<VSiteBrowserAbstractBridge>(const std::filesystem::path&)>;

// One row of the source type list.
struct VSiteImportTypeTable {
    std::string name;
    std::string path;  // a mask, or the full path of a fixed source
    VSiteBridgeCreator creator;
    int kind = 0;  // 2 current project, 1 control-point table, 0 chosen by mask
};

class VSiteBrowser {
public:
    VSiteBrowser(int row, const std::filesystem::path& path, const std::vector<VSiteImportTypeTable>& table);
    bool IsValid() { return bridge_->IsValid(); }
    VSiteImportData Next() { return bridge_->Current(); }
    void First() { bridge_->First(); }

private:
    std::unique_ptr<VSiteBrowserAbstractBridge> bridge_;
};
