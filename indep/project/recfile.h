#pragma once
// Record files of ellipsoids, datums, projection types and projection
// definitions: the suite's 128-byte header followed by fixed-size
// little-endian records.

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "indep/header/header.h"
#include "indep/project/projassert.h"
#include "indep/project/projerr.h"

class VEllipsoid;

enum class ProjFileMode {
    Read,          // input only; the header is read
    ReadNoCreate,  // the same, used by lookups that must never create a file
    Create,        // a new file replaces the old one when Commit succeeds
};

constexpr std::size_t kProjFileHeaderSize = VFileHeader::kSize;

// The record-file base. A file opened for creation is built in memory and
// only replaces its target, atomically, on Commit, so a failed save leaves
// the old file.
class VGPSProjectionFileManager {
public:
    VGPSProjectionFileManager(unsigned char type, const std::string& path, ProjFileMode mode);
    // Reads `bytes` as the file `name` would be read; nothing touches a disk.
    VGPSProjectionFileManager(unsigned char type, const std::string& name, std::string bytes);
    virtual ~VGPSProjectionFileManager();
    VGPSProjectionFileManager(const VGPSProjectionFileManager&) = delete;
    VGPSProjectionFileManager& operator=(const VGPSProjectionFileManager&) = delete;

    // Clears the stream state and moves to the first record.
    virtual bool SeekPastHeader();

    bool IsValid() const;
    bool Good() const { return Stream().good(); }
    std::iostream& Stream() { return InImage() ? static_cast<std::iostream&>(image_) : file_; }
    const std::iostream& Stream() const {
        return InImage() ? static_cast<const std::iostream&>(image_) : file_;
    }
    const std::string& Path() const { return path_; }
    const VFileHeader& Header() const { return header_; }
    // Flushes a created file and renames it over the target; false on failure.
    bool Commit();
    // A created file's bytes so far.
    std::string Image() const { return image_.str(); }

private:
    bool InImage() const { return mode_ == ProjFileMode::Create || inMemory_; }
    void ReadHeader();

    unsigned char type_;
    std::string path_;
    ProjFileMode mode_;
    VFileHeader header_;
    std::fstream file_;
    std::stringstream image_;  // a created file, or a file read from memory
    bool inMemory_ = false;
    bool committed_ = false;
};

class VEllipsoidFileManager : public VGPSProjectionFileManager {
public:
    VEllipsoidFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(17, path, mode) {}
    VEllipsoidFileManager(const std::string& name, std::string bytes)
        : VGPSProjectionFileManager(17, name, std::move(bytes)) {}
    // Reads the ellipsoid whose code is its record position.
    bool ReadByCode(int16_t code, VEllipsoid* out);
};

class VDatumFileManager : public VGPSProjectionFileManager {
public:
    VDatumFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(18, path, mode) {}
    VDatumFileManager(const std::string& name, std::string bytes)
        : VGPSProjectionFileManager(18, name, std::move(bytes)) {}
};

class VProjectionTypeFileManager : public VGPSProjectionFileManager {
public:
    VProjectionTypeFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(19, path, mode) {}
    VProjectionTypeFileManager(const std::string& name, std::string bytes)
        : VGPSProjectionFileManager(19, name, std::move(bytes)) {}
};

class VProjectionDefFileManager : public VGPSProjectionFileManager {
public:
    VProjectionDefFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(20, path, mode) {}
    VProjectionDefFileManager(const std::string& name, std::string bytes)
        : VGPSProjectionFileManager(20, name, std::move(bytes)) {}
};

// Opens a record file for reading; any failure is the path's header revision error.
template <class File>
std::unique_ptr<File> openRecordFile(const char* path) {
    PROJ_ASSERT(path != nullptr, "recfile");
    try {
        return std::make_unique<File>(path, ProjFileMode::Read);
    } catch (...) {
        throw VXInvalidHeaderRevision(path);
    }
}

// Binary search by int16 id over a file sorted by ascending unsigned id. On
// success the file is positioned at the found record; otherwise its previous
// read position is restored.
bool FindRecordById(const char* path, VGPSProjectionFileManager& file, int16_t id,
                    std::size_t recordSize, std::size_t skip, std::size_t keyOffset);

// The path of `name` inside `folder`, matched without regard to case (the
// stored files are spelt in upper case, callers spell them either way); the
// plain join when nothing matches.
std::string findFileNoCase(const std::string& folder, const std::string& name);

// Reads one record image; false when the stream failed during it.
bool readRecordImage(std::istream& in, unsigned char* image, std::size_t size);
