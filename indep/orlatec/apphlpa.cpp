/*
 * Turns the index of a data file into a full path: the index picks a row of a fixed name table,
 * and the directory server builds the path from that name. The server is the shared one or one
 * passed in; the helper keeps a plain pointer, so the server must outlive it.
 */
#include "indep/orlatec/apphlpa.h"

#include "indep/except/vxbase.h"
#include "indep/orlatec/singletn.h"

namespace {

struct DataFiles {
    const char* system;
    const char* user;
};

// Rows are in the order of the index enum in the header; nullptr marks a file without a user
// variant.
constexpr DataFiles kDataFiles[] = {
    {"ELLIPS.DAT", nullptr},  {"DATUMS.DAT", "USRDATUM.DAT"}, {"PRJTYPES.DAT", nullptr},
    {"PRJDEFS.DAT", "USRPRJ.DAT"}, {"STATN27.DAT", nullptr}, {"STATN83.DAT", nullptr},
};

// The handle that keeps the shared directory server alive from the first
// helper to the end of the program.
VDirectoryServer* SharedDirectoryServer() {
    // Allocated once and never deleted, so no destructor releases the handle at exit.
    static auto* keep = new VSingletonServerT<VDirectoryServer>;
    return keep->operator->();
}

const DataFiles& FilesAt(int index) {
    vAssert(index >= 0 && index < static_cast<int>(std::size(kDataFiles)));
    return kDataFiles[index];
}

}  // namespace

VApplicationHelperAbstract::VApplicationHelperAbstract()
    : directoryServer_(SharedDirectoryServer()) {}

VApplicationHelperAbstract::VApplicationHelperAbstract(VDirectoryServer* server)
    : directoryServer_(server) {
    if (!server) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
}

std::string& VApplicationHelperAbstract::GetSystemFilePath(int index, std::string& out) const {
    return directoryServer_->MakeSystemFilePath(FilesAt(index).system, out);
}

std::string& VApplicationHelperAbstract::GetUserFilePath(int index, std::string& out) const {
    const char* user = FilesAt(index).user;
    vAssert(user != nullptr);
    return directoryServer_->MakeSystemFilePath(user, out);
}

std::string& VApplicationHelperAbstract::GetTimeZoneFilePath(std::string& out) const {
    return directoryServer_->MakeSystemFilePath("TIMEZONE.DAT", out);
}
