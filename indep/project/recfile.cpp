/*
 * Opens, checks, searches and saves record files that begin with a 128-byte header. Reading goes
 * through a disk stream or a memory image, whichever Stream() selects; construction throws when
 * the header's revision is unsupported, while the file type is checked by IsValid. A created file
 * collects its header and records in image_, and nothing reaches the target path until Commit.
 */
#include "indep/project/recfile.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "indep/project/binrec.h"
#include "classlib/base/bytefield.h"
#include "platform/os/atomicfile.h"
#include "platform/os/paths.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"

VGPSProjectionFileManager::VGPSProjectionFileManager(unsigned char type, const std::string& path,
                                                     ProjFileMode mode)
    : type_(type), path_(path), mode_(mode), header_(type) {
    if (mode == ProjFileMode::Create) {
        image_ << header_;
        return;
    }
    file_.open(path, std::ios::in | std::ios::binary);
    ReadHeader();
}

VGPSProjectionFileManager::VGPSProjectionFileManager(unsigned char type, const std::string& name,
                                                     std::string bytes)
    : type_(type), path_(name), mode_(ProjFileMode::Read), header_(type), image_(std::move(bytes)),
      inMemory_(true) {
    // inMemory_ is already set here, so Stream() selects image_ and not the unopened file_.
    ReadHeader();
}

void VGPSProjectionFileManager::ReadHeader() {
    // A short or missing file keeps revision 2.1 and only fails the validity test.
    Stream() >> header_;
    unsigned char major = 0, minor = 0;
    header_.GetRevision(major, minor);
    // Revisions from 2.1 upwards within major 2 pass; 2.0 and 3.1 throw.
    if (major != 2 || minor < 1) throw VXInvalidHeaderRevision(path_);
}

VGPSProjectionFileManager::~VGPSProjectionFileManager() = default;

bool VGPSProjectionFileManager::SeekPastHeader() {
    std::iostream& s = Stream();
    // Seeking does nothing on a failed stream, so the state left by an earlier read past the end
    // must be cleared first.
    s.clear();
    if (mode_ == ProjFileMode::Create)
        s.seekp(kProjFileHeaderSize);
    else
        s.seekg(kProjFileHeaderSize);
    return s.good();
}

bool VGPSProjectionFileManager::IsValid() const { return Stream().good() && header_.IsValid(type_); }

bool VGPSProjectionFileManager::Commit() {
    PROJ_ASSERT(mode_ == ProjFileMode::Create, "recfile");
    // After a success later calls return true without saving, so write all records before the
    // first Commit; a failed save can be tried again.
    if (committed_) return true;
    if (!image_.good()) return false;
    committed_ = os::SaveFileAtomically(path_, image_.str());
    return committed_;
}

std::string findFileNoCase(const std::string& folder, const std::string& name) {
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    return os::FindFileNoCase(dir, name).value_or(dir / name).string();
}

bool readRecordImage(std::istream& in, unsigned char* image, std::size_t size) {
    in.read(reinterpret_cast<char*>(image), static_cast<std::streamsize>(size));
    // A record that ends exactly at the end of the file still counts as good, since eofbit is set
    // only by reading beyond it.
    return in.good();
}

bool FindRecordById(const char* path, VGPSProjectionFileManager& file, int16_t id, std::size_t recordSize,
                    std::size_t skip, std::size_t keyOffset) {
    PROJ_ASSERT(path != nullptr, "binfind");
    PROJ_ASSERT(recordSize != 0, "binfind");
    PROJ_ASSERT(keyOffset + 2 <= recordSize, "binfind");
    std::iostream& s = file.Stream();
    // Taken before clear(), so a stream that has already failed gives -1 here.
    const std::streampos remembered = s.tellg();
    std::vector<unsigned char> buffer(recordSize, 0);
    s.clear();
    bool found = false;
    if (file.SeekPastHeader()) {
        s.seekg(static_cast<std::streamoff>(skip), std::ios::cur);
        const std::streampos first = s.tellg();
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        const long count = ec ? 0 : static_cast<long>(size / recordSize);
        // Keys compare as unsigned: id -1 becomes 65535 and sorts after 32767.
        const auto wanted = static_cast<uint16_t>(id);
        long lo = 1, hi = count;
        while (hi >= lo) {
            const long mid = (lo + hi) / 2;
            s.clear();
            // Record numbers start at 1: with 100-byte records, number 3 lies 200 bytes past
            // first.
            const std::streampos at = first + static_cast<std::streamoff>((mid - 1) * recordSize);
            s.seekg(at);
            s.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(recordSize));
            if (s.gcount() != static_cast<std::streamsize>(recordSize)) break;
            const auto key = static_cast<uint16_t>(bytefield::GetLE<int16_t>(buffer.data() + keyOffset));
            if (wanted < key)
                hi = mid - 1;
            else
                lo = mid + 1;
            if (wanted == key) {
                s.clear();
                // The read moved past the record, so go back to its start for the caller.
                s.seekg(at);
                found = true;
                break;
            }
        }
    }
    if (!found) {
        s.clear();
        // A position of -1 cannot be restored, so the first byte after the header is used instead.
        s.seekg(remembered == std::streampos(-1) ? std::streampos(kProjFileHeaderSize) : remembered);
    }
    return found;
}
