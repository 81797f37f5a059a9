// The project file: the 128-byte header of type 22, the parameters
// document's sections, the projection section and, in older files, the
// selected site. Saves replace the file atomically, so a failed save leaves
// the previous file as it was.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "classlib/base/bytefield.h"
#include "platform/os/atomicfile.h"
#include "win/apps/trelvun/project/projdoc.h"
#include "win/apps/trelvun/project/projhost.h"
#include "win/apps/trelvun/project/projtexts.h"

namespace {

constexpr int kSiteNameSize = 17;
constexpr int kCoordinateBlockSize = 26;

// An error whose text names what went wrong for the user.
struct LoadError {
    std::string text;
    bool cutShort = false;  // the file ends early: the message names it and says what to do
};

std::string SaveFailureText(int error, const std::string& sentence) {
    if (error == EACCES || error == EPERM || error == EROFS) return lpszProjectText(kTextAccessDenied);
    if (error == ENOSPC || error == EDQUOT) return lpszProjectText(kTextOutOfDiskSpace);
    return sentence;
}

}  // namespace

VFileHeader VSkyvaneProjectDocument::NewFileHeader() {
    VFileHeader header(kFileType);
    header.SetRevision(1, 0);
    return header;
}

void VSkyvaneProjectDocument::WriteProjection(std::ostream& out) {
    out << kProjectionSection;
    char name[kProjectionNameSize] = {};
    std::memcpy(name, projectionName_, strnlen(projectionName_, kProjectionNameSize - 1));
    out.write(name, sizeof name);
}

bool VSkyvaneProjectDocument::Save() {
    const std::string path = GetDocPath();
    std::error_code ec;
    const bool existed = !memoryFile_ && !path.empty() && std::filesystem::exists(path, ec);

    std::ostringstream out(std::ios::binary);
    out << header_;
    bool ok = out.good() && parameters_->Write(out);
    if (ok) {
        WriteProjection(out);
        ok = out.good();
    }
    std::string sentence;
    int error = 0;
    if (ok && memoryFile_) {
        *memoryFile_ = out.str();
    } else if (ok && !path.empty()) {
        errno = 0;
        ok = os::SaveFileAtomically(path, out.str(), &sentence);
        error = errno;
    }
    if (!ok || (path.empty() && !memoryFile_)) {
        host_.ShowMessage(sProjectText(kTextCannotSave, SaveFailureText(error, sentence)));
        if (!existed && !path.empty()) SetDocPath("");
        SetDirty(true);
        return false;
    }
    SetDirty(false);
    return true;
}

bool VSkyvaneProjectDocument::CheckHeader() {
    if (!header_.IsValid(kFileType)) {
        host_.ShowMessage(sProjectText(kTextCannotLoad, lpszProjectText(kTextInvalidProjectFile)));
        return false;
    }
    unsigned char major = 0, minor = 0;
    header_.GetRevision(major, minor);
    const int revision = major * 65536 + minor;
    if (revision >= 2 * 65536 || (major == 1 && minor >= 2)) {
        host_.ShowMessage(
            sProjectText(kTextNeedsNewerVersion, std::to_string(major) + "." + std::to_string(minor)));
        return false;
    }
    return true;
}

bool VSkyvaneProjectDocument::Load() { return Load(nullptr); }

bool VSkyvaneProjectDocument::Load(const std::string* given) {
    const std::string path = GetDocPath();
    if (!given && path.empty()) vThrowAssert(__FILE__, __LINE__);
    try {
        std::optional<std::string> read;
        if (!given) {
            read = os::ReadWholeFile(path);
            if (!read) throw LoadError{lpszProjectText(kTextAccessDenied)};
            if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
                SetOpenMode(GetOpenMode() & ~owl::ofWrite);
        }
        std::istringstream in(given ? *given : *read, std::ios::binary);
        VFileHeader header;
        in >> header;
        header_ = header;
        if (!CheckHeader()) return false;
        in.clear();
        in.seekg(VFileHeader::kSize);
        if (!parameters_->Read(in)) {
            if (const auto& v = parameters_->UnreadableComputationVersion())
                throw LoadError{sProjectText(kTextUnreadableComputation,
                                             std::to_string(v->major) + "." + std::to_string(v->minor))};
            // A file cut short ends inside its almanac or parameters.
            if (in.eof()) throw LoadError{lpszProjectText(kTextCorruptedProjectFile), true};
            return false;
        }
        if (!ReadProjectData(in)) throw LoadError{lpszProjectText(kTextCorruptedProjectFile), in.eof()};
        // The selection derived again while reading marks the project; the
        // file holds what was read. An old file's converted site table is
        // the site document's own change.
        SetDirty(false);
    } catch (const LoadError& e) {
        const std::string text = sProjectText(kTextCannotLoad, e.text);
        host_.ShowMessage(e.cutShort ? sProjectText(kTextLoadAdvice, text + "\n" + path) : text);
        return false;
    } catch (const std::exception& e) {
        host_.ShowMessage(sProjectText(kTextCannotLoad, e.what()));
        return false;
    }
    return true;
}

bool VSkyvaneProjectDocument::ReadProjectData(std::istream& in) {
    VProjectSectionHeader section;
    if (!(in >> section) || section.GetName() != "Projection") return false;
    char name[kProjectionNameSize];
    if (!in.read(name, sizeof name) || !std::memchr(name, '\0', sizeof name)) return false;
    std::memcpy(projectionName_, name, sizeof name);

    in >> section;
    if (!in.good()) {
        // A current file ends here; a few stray bytes after it are read over.
        if (!in.eof()) return false;
        VSite none;
        sites_->SetProperty(VSiteFileLayerDocument::SelectedSiteProperty, &none);
        return true;
    }
    if (section.GetName() != "SelectedSite") return false;
    char site[kSiteNameSize];
    char block[kCoordinateBlockSize];
    if (!in.read(site, sizeof site) || !in.read(block, sizeof block)) return false;
    if (!std::memchr(site, '\0', sizeof site) || site[0] == '\0') return false;
    VCoordinate where(bytefield::GetLE<double>(block + 2), bytefield::GetLE<double>(block + 10),
                      bytefield::GetLE<double>(block + 18));
    return ConvertSelectedSite(site, where);
}

// An older file kept the selected site in the project file; the site table
// now holds the selection. The working copy is changed, the user's table only
// when the project is saved.
bool VSkyvaneProjectDocument::ConvertSelectedSite(const std::string& name, const VCoordinate& where) {
    std::vector<std::string> names;
    {
        std::unique_ptr<VLocationIterator> it(sites_->GetIterator());
        while (it && it->IsValid()) names.push_back(it->Next().GetName());
    }
    if (names.empty()) return false;
    std::vector<VSite> sites;
    for (const std::string& n : names) {
        VSite s;
        if (!sites_->GetLocation(s, n.c_str())) throw LoadError{sProjectText(kTextInvalidPoint, n)};
        sites.push_back(s);
    }
    for (VSite& s : sites) {
        s.SetSelected(s.GetName() == name);
        sites_->Update(s);
    }
    sites_->CommitChanges();
    VSite selected;
    selected.SetName(name.c_str());
    selected.SetCoordinate(where);
    sites_->SetProperty(VSiteFileLayerDocument::SelectedSiteProperty, &selected);
    return true;
}
