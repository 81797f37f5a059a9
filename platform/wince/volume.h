#pragma once
// The stand-in hand controller's database volume: the databases of one
// volume file held in memory, and the file format they are stored in
// (docs/wince.md). Nothing here knows what the records mean.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wince {

using CEOID = uint32_t;
using CEPROPID = uint32_t;  // property number << 16 | value type

// Value types (the low 16 bits of a property id).
inline constexpr uint16_t CEVT_I2 = 0x0002;
inline constexpr uint16_t CEVT_I4 = 0x0003;
inline constexpr uint16_t CEVT_UI2 = 0x0012;
inline constexpr uint16_t CEVT_UI4 = 0x0013;
inline constexpr uint16_t CEVT_LPWSTR = 0x001F;
inline constexpr uint16_t CEVT_FILETIME = 0x0040;
inline constexpr uint16_t CEVT_BLOB = 0x0041;

constexpr uint16_t TypeOfProp(CEPROPID id) { return static_cast<uint16_t>(id & 0xFFFF); }
bool IsKnownType(uint16_t type);
// The fixed byte width of a value type; 0 for texts and blobs.
size_t FixedWidth(uint16_t type);

// Sort flags of a sort order.
inline constexpr uint32_t CEDB_SORT_DESCENDING = 0x1;
inline constexpr uint32_t CEDB_SORT_CASEINSENSITIVE = 0x2;
inline constexpr uint32_t CEDB_SORT_UNKNOWNFIRST = 0x4;

// One stored property: its value in the file's little-endian form (texts as
// UTF-16LE without a terminator, blobs as they are).
struct StoredProp {
    CEPROPID id = 0;
    std::string bytes;
};

struct StoredRecord {
    CEOID oid = 0;
    std::vector<StoredProp> props;
    const StoredProp* Find(CEPROPID id) const;
};

struct SortSpec {
    CEPROPID propid = 0;
    uint32_t flags = 0;
};

struct StoredDatabase {
    CEOID oid = 0;
    std::u16string name;
    uint32_t type = 0;
    uint32_t flags = 0;
    std::vector<SortSpec> sorts;
    std::vector<StoredRecord> records;  // in the order they were created

    // Indexes into `records` in the order of the sort on `sortProp` (0: the
    // order of creation). Records lacking the property come last unless the
    // sort says otherwise; equal keys keep their order of creation.
    std::vector<size_t> Order(CEPROPID sortProp) const;
    const SortSpec* FindSort(CEPROPID sortProp) const;
    // Orders two values of the property type of `spec` (<0, 0, >0).
    static int Compare(const SortSpec& spec, std::string_view a, std::string_view b);
};

struct VolumeImage {
    uint32_t nextOid = 1;  // object ids are handed out in order, so tests see the same ids
    std::vector<StoredDatabase> databases;

    CEOID NewOid() { return nextOid++; }
    StoredDatabase* FindDatabase(CEOID oid);
    StoredDatabase* FindDatabaseByName(std::u16string_view name);
};

// The file's bytes for `image`.
std::string SerializeVolume(const VolumeImage& image);
// Reads a volume file; nullopt with a sentence in `error` for bytes that are
// not one (every length is checked against the bytes present).
std::optional<VolumeImage> ParseVolume(std::string_view bytes, std::string* error = nullptr);

}  // namespace wince
