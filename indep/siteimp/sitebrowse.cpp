/*
 * Reads points to import out of dBASE tables, one candidate at a time. A source's constructor
 * finds its table, opens it through Open and ties the fields by name with Bind, so a source that
 * was constructed is ready to read. The caller then loops on IsValid and Current; Current also
 * moves on, so it is called once per point. The position lives in table_, and deleted records are
 * stepped over.
 */
#include "indep/siteimp/sitebrowse.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <new>

#include "indep/convert/anglcnvt.h"
#include "indep/except/vxbase.h"
#include "indep/header/header.h"

// Codes 0 to 6 are the values of VXSiteBrowser::Code written as numbers, so the two lists must
// change together.
const char* lpszSiteBrowserMessage(int code) {
    switch (code) {
    case 0: return "Out of memory";
    case 1: return "Empty database";
    case 2: return "Corrupted file";
    case 3: return "Path or file not found";
    case 4: return "Access denied";
    case 5: return "Invalid format";
    case 6: return "Invalid header";
    case 7: return "Unable to read without format selection";
    case 8: return "Unrecognized format";
    case 9: return "Unexpected value within the file";
    default: return "Unknown error";
    }
}

bool VSiteBrowserDBFAbstractBridge::Open(const std::filesystem::path& path) {
    vAssert(!path.empty());
    code_.InitUndo();
    code_.SetErrorCode(0);
    code_.accessMode = kOpenExclusive;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw VXSiteBrowser(VXSiteBrowser::NotFound);
    // Opened and closed again only to learn whether the file can be read: a refusal here gives
    // AccessDenied. ENOENT covers a file removed since the check above.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw VXSiteBrowser(errno == ENOENT ? VXSiteBrowser::NotFound : VXSiteBrowser::AccessDenied);
    ::close(fd);
    table_ = std::make_unique<Data4>();
    if (const int rc = table_->Open(code_, path); rc != 0) {
        table_.reset();
        // Another program has the table open (a project editing it): not damaged.
        throw VXSiteBrowser(rc == dbase::kErrLock ? VXSiteBrowser::AccessDenied : VXSiteBrowser::CorruptedFile);
    }
    table_->LockAll();
    First();
    return true;
}

void VSiteBrowserDBFAbstractBridge::Bind(const char* name, const char* lat, const char* lon, const char* height) {
    name_ = Field4(*table_, name);
    latitude_ = Field4(*table_, lat);
    longitude_ = Field4(*table_, lon);
    height_ = Field4(*table_, height);
    if (!name_.IsValid() || !latitude_.IsValid() || !longitude_.IsValid() || !height_.IsValid()) {
        Close();
        throw VXSiteBrowser(VXSiteBrowser::InvalidFormat);
    }
}

bool VSiteBrowserDBFAbstractBridge::HasUndeletedRecord() {
    First();
    return IsValid();
}

// Deletion in dBASE only marks a record, so marked ones are still met and must be skipped; if all
// are marked, the table ends at Eof and IsValid is false.
void VSiteBrowserDBFAbstractBridge::First() {
    table_->Top();
    while (!table_->Eof() && table_->Deleted()) table_->Skip();
}

bool VSiteBrowserDBFAbstractBridge::IsValid() { return table_ && !table_->Eof(); }

void VSiteBrowserDBFAbstractBridge::FillCoordinates(VSiteImportData& candidate, double latitude, double longitude,
                                                    double height) {
    vDegToRad(latitude, &candidate.coordinate.y);
    vDegToRad(longitude, &candidate.coordinate.x);
    candidate.coordinate.z = height;
}

VSiteImportData VSiteBrowserDBFAbstractBridge::Current() {
    vAssert(IsValid());
    VSiteImportData out;
    FillCoordinates(out, latitude_.Double(), longitude_.Double(), height_.Double());
    // Cut first and trimmed after, so blanks that the cut leaves at the end go too; a name of
    // blanks comes out empty.
    std::string name = name_.Str().substr(0, kImportNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.name = name;
    table_->Skip();
    while (!table_->Eof() && table_->Deleted()) table_->Skip();
    return out;
}

// A second call does nothing, as table_ is empty by then. When a derived constructor closes and
// throws, the base part is already built and its destructor calls Close again.
void VSiteBrowserDBFAbstractBridge::Close() {
    if (table_) {
        table_->Close();
        table_.reset();
        code_.InitUndo();
    }
}

VSiteBrowserCityBridge::VSiteBrowserCityBridge(const std::filesystem::path& path) {
    Open(path);
    Bind("NAME", "LAT", "LON", "HGT");
}

VSiteBrowserOvbBridge::VSiteBrowserOvbBridge(const std::filesystem::path& projectFile) {
    std::filesystem::path table = projectFile;
    table.replace_extension(".DBF");
    std::error_code ec;
    // On a case-sensitive file system the two endings are different files; if neither exists, Open
    // throws NotFound.
    if (!std::filesystem::exists(table, ec)) table.replace_extension(".dbf");
    Open(table);
    // Tested before Bind, so a table without usable records is reported as empty even if it also
    // lacks a field.
    if (!HasUndeletedRecord()) {
        Close();
        throw VXSiteBrowser(VXSiteBrowser::EmptyDatabase);
    }
    Bind("NAME", "LAT", "LON", "HGT");
}

VSiteBrowserMwqBridge::VSiteBrowserMwqBridge(const std::filesystem::path& projectFile) {
    Open(MwqSiteTablePath(projectFile));
    if (!HasUndeletedRecord()) {
        Close();
        throw VXSiteBrowser(VXSiteBrowser::EmptyDatabase);
    }
    Bind("SITE_NAME", "LAT", "LON", "HEIGHT");
}

namespace {

// Bytes up to the first NUL, at most the field's size.
std::string BoundedText(const char* bytes, size_t size) {
    size_t n = 0;
    while (n < size && bytes[n] != '\0') ++n;
    return std::string(bytes, n);
}

}  // namespace

std::filesystem::path MwqSiteTablePath(const std::filesystem::path& projectFile) {
    std::ifstream in(projectFile, std::ios::binary);
    if (!in) {
        std::error_code ec;
        throw VXSiteBrowser(std::filesystem::exists(projectFile, ec) ? VXSiteBrowser::AccessDenied
                                                                     : VXSiteBrowser::NotFound);
    }
    VFileHeader header;
    in >> header;
    char text[4] = {};
    in.read(text, sizeof text);
    // Kept before the folder is read, so a file that ends inside that part falls back to the
    // project's own folder and is not reported as corrupted.
    const bool good = in.good();
    unsigned char major = 0, minor = 0;
    header.GetRevision(major, minor);
    std::string folder;
    if (good && minor >= 2) {
        char skip[255];
        char times[6];
        in.read(skip, sizeof skip);
        // From minor revision 5 on there are four six-byte blocks, before that three: the folder
        // starts 255 + 24 = 279 bytes after text for minor 5, and 255 + 18 = 273 for minor 2.
        for (int i = 0; i < (minor >= 5 ? 4 : 3); ++i) in.read(times, sizeof times);
        char data[255] = {};
        in.read(data, sizeof data);
        if (in.good()) folder = BoundedText(data, sizeof data);
    }
    // Checked before good, so a file of another type gives InvalidHeader even when it is also too
    // short.
    if (!header.IsValid(23)) throw VXSiteBrowser(VXSiteBrowser::InvalidHeader);
    if (!good) throw VXSiteBrowser(VXSiteBrowser::CorruptedFile);
    // The folder may be written with either separator and with or without
    // an ending one.
    for (char& c : folder)
        if (c == '\\') c = '/';
    std::filesystem::path base = folder.empty() ? projectFile.parent_path() : std::filesystem::path(folder);
    std::string name = BoundedText(text, sizeof text) + "SITE.DBF";
    for (char& c : name)
        if (c == '\\') c = '/';
    return base / name;
}

VSiteBrowser::VSiteBrowser(int row, const std::filesystem::path& path, const std::vector<VSiteImportTypeTable>& table) {
    vAssert(row >= 0 && row < static_cast<int>(table.size()));
    try {
        // Only a failed allocation is translated below; a VXSiteBrowser from the creator goes on
        // to the caller unchanged.
        bridge_ = table[static_cast<size_t>(row)].creator(path);
    } catch (const std::bad_alloc&) {
        throw VXSiteBrowser(VXSiteBrowser::OutOfMemory);
    }
}
