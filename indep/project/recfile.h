#pragma once
// Record files of ellipsoids, datums, projection types and projection
// definitions: the suite's 128-byte header followed by fixed-size
// little-endian records.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "indep/header/header.h"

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
    virtual ~VGPSProjectionFileManager();
    VGPSProjectionFileManager(const VGPSProjectionFileManager&) = delete;
    VGPSProjectionFileManager& operator=(const VGPSProjectionFileManager&) = delete;

    // Clears the stream state and moves to the first record.
    virtual bool SeekPastHeader();

    bool IsValid() const;
    bool Good() const { return Stream().good(); }
    std::iostream& Stream() { return mode_ == ProjFileMode::Create ? static_cast<std::iostream&>(image_) : file_; }
    const std::iostream& Stream() const {
        return mode_ == ProjFileMode::Create ? static_cast<const std::iostream&>(image_) : file_;
    }
    const std::string& Path() const { return path_; }
    const VFileHeader& Header() const { return header_; }
    // Flushes a created file and renames it over the target; false on failure.
    bool Commit();

private:
    unsigned char type_;
    std::string path_;
    ProjFileMode mode_;
    VFileHeader header_;
    std::fstream file_;
    std::stringstream image_;
    bool committed_ = false;
};

class VEllipsoidFileManager : public VGPSProjectionFileManager {
public:
    VEllipsoidFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(17, path, mode) {}
    // Reads the ellipsoid whose code is its record position.
    bool ReadByCode(int16_t code, VEllipsoid* out);
};

class VDatumFileManager : public VGPSProjectionFileManager {
public:
    VDatumFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(18, path, mode) {}
};

class VProjectionTypeFileManager : public VGPSProjectionFileManager {
public:
    VProjectionTypeFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(19, path, mode) {}
};

class VProjectionDefFileManager : public VGPSProjectionFileManager {
public:
    VProjectionDefFileManager(const std::string& path, ProjFileMode mode)
        : VGPSProjectionFileManager(20, path, mode) {}
};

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
