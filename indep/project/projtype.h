#pragma once
// Projection types: the catalogue entries (code, name, description) the
// dialogs show, read from the projection types file.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

constexpr std::size_t kProjectionTypeRecordSize = 100;

class VProjectionTypeFileManager;

class VProjectionType {
public:
    char name[12] = {};
    char description[60] = {};
    int16_t type = 0;

    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
};

class VProjectionTypeManager {
public:
    explicit VProjectionTypeManager(const char* path);
    // Every type of a file already opened (or held in memory).
    explicit VProjectionTypeManager(VProjectionTypeFileManager& file);
    bool GetByType(int16_t type, VProjectionType* out) const;
    std::size_t Count() const { return items_.size(); }
    const VProjectionType& At(std::size_t i) const { return *items_.at(i); }

private:
    std::vector<std::unique_ptr<VProjectionType>> items_;
};
