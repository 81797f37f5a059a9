#pragma once
// Datums: an ellipsoid tied to the common earth-centred frame by seven
// parameters, and the manager of a datum file with the built-in datums.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "indep/project/ellips.h"

constexpr std::size_t kDatumRecordSize = 150;
constexpr int16_t kDatumDeletedFlag = 1;

class VDatumFileManager;

class VDatum {
public:
    int16_t id = 0;
    char name[12] = {};
    char description[60] = {};
    int16_t ellipsoidCode = 0;
    double dx = 0, dy = 0, dz = 0;
    double rx = 0, ry = 0, rz = 0;
    double scale = 0;
    int16_t flags = 0;

    VDatum() = default;
    VDatum(const VDatum& other);
    VDatum& operator=(const VDatum& other);
    ~VDatum();

    // Attaches an ellipsoid; an owned one is deleted with the datum.
    void AttachEllipsoid(VEllipsoid* ellipsoid, bool owned);
    VEllipsoid* GetEllipsoid() const { return ellipsoid_; }
    bool OwnsEllipsoid() const { return ownsEllipsoid_ != 0; }

    bool HasSameParameters(const VDatum& other) const;
    bool IsEquivalent(const VDatum& other) const;

    // False when a shift, rotation or the scale is NaN or infinite, or the
    // scale is not above 0.
    bool HasSoundNumbers() const;

    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
    // False when the record is missing or its numbers are not sound.
    bool ReadById(VDatumFileManager& file, int16_t wantedId);

private:
    VEllipsoid* ellipsoid_ = nullptr;
    int32_t ownsEllipsoid_ = 0;
};

// The eight datums the system provides itself (ids 10001 to 10008).
const std::vector<VDatum>& builtInDatums();

class VDatumManager {
public:
    VDatumManager();
    VDatumManager(const char* path, int16_t firstId);
    // The datums of a file already opened (or held in memory); its path is
    // the one a save to its own file writes.
    VDatumManager(VDatumFileManager& file, int16_t firstId);
    VDatumManager& operator=(const VDatumManager& other);
    VDatumManager(const VDatumManager&) = delete;

    bool GetById(int16_t id, VDatum* out) const;
    int IndexOfId(int16_t id) const;
    int16_t NextFreeId() const;
    void AddDatum(VDatum* datum);
    bool Save(const char* path) const;
    // Writes the records into a file created for them (Save commits it).
    bool Write(VDatumFileManager& file) const;
    bool SaveToOwnFile() const;

    std::size_t Count() const { return items_.size(); }
    VDatum& At(std::size_t i) { return *items_.at(i); }
    const VDatum& At(std::size_t i) const { return *items_.at(i); }
    void Detach(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
    const std::string& GetPath() const { return path_; }
    int16_t GetFirstId() const { return firstId_; }

private:
    std::vector<std::unique_ptr<VDatum>> items_;
    std::string path_;
    int16_t firstId_ = 29;
};
