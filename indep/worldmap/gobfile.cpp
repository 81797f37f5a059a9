/*
 * Reads and writes the world data file: a tagged header, a count per data type, an index of names
 * with offsets, then the model records. Opening a file loads only the index; the load methods then
 * look up entries, seek to their offsets and parse models and child groups from the shared stream.
 * Parsing is sequential, so each helper must leave the stream exactly where the next record
 * begins. The writer collects models in memory and lays out the same records, which means that its
 * field positions and those of the reader have to change together.
 */
#include "indep/worldmap/gobfile.h"

#include <cmath>
#include <cstring>

#include "classlib/base/bytefield.h"
#include "platform/os/atomicfile.h"
#include "indep/worldmap/worldmessage.h"
#include "platform/os/winuser.h"

namespace worldmap {

using bytefield::GetLE;
using bytefield::PutLE;

namespace {

// Record sizes in bytes, shared by reader and writer. An index entry is 28 bytes of name and a
// 4-byte offset; a group record is 60 bytes of name and a 4-byte model count.
constexpr int kHeaderSize = 128;
constexpr int kTypeBlockSize = 16;
constexpr int kEntrySize = 32;
constexpr int kEntryNameSize = 28;
constexpr int kModelHeaderSize = 16;
constexpr int kBodyHeaderSize = 64;
constexpr int kPointSize = 16;
constexpr int kLabelSize = 32;
constexpr int kGroupRecordSize = 64;
constexpr int kGroupNameSize = 60;
constexpr int32_t kMaxTypes = 1024;
constexpr const char* kTag = "VavUzod";
constexpr const char* kMagic = "N3DM";

// Indexed by data type. The tiled names are also stored in files as child-group names and compared
// on loading, so changing one makes existing tiles of that type unreadable.
const char* const kTypeNames[kDataTypeCount] = {
    "Dummy 1",          "Dummy 2",
    "Dummy 3",          "Tiled Coastlines",
    "Tiled Political Boundaries", "Tiled Administrative Boundaries",
    "Tiled Political & Ocean Labels", "Tiled Towns",
    "Tiled Minor Cities", "Tiled Major Cities"};

// A name may fill its field with no terminator, so the search for the end stops at the field size.
std::string Bounded(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

// Clears the field and keeps its last byte zero: a 40-character name in a 28-byte field is cut to
// 27.
void PutName(char* at, size_t size, const std::string& name) {
    std::memset(at, 0, size);
    std::memcpy(at, name.data(), std::min(name.size(), size - 1));
}

float F(const char* at) { return GetLE<float>(at); }

}  // namespace

const char* TypeName(int type) { return type >= 0 && type < kDataTypeCount ? kTypeNames[type] : ""; }

// Zero counts as north and east, so (0, -30) gives "N0W30".
std::string TileName(int southLatitude, int westLongitude) {
    return std::string(1, southLatitude < 0 ? 'S' : 'N') + std::to_string(std::abs(southLatitude)) +
           std::string(1, westLongitude < 0 ? 'W' : 'E') + std::to_string(std::abs(westLongitude));
}

// n is the ellipsoid's radius of curvature at the latitude, in 10^6 m; height comes in metres and
// is scaled to match. Latitude 0, longitude 0 and height 0 give x = 6.378137 with y and z zero,
// while northern latitudes give a negative z.
void GeodeticToWorld(double latDeg, double lonDeg, double height, double& x, double& y, double& z) {
    constexpr double a = 6.378137, e2 = 0.00669438;
    const double phi = latDeg * M_PI / 180, lambda = lonDeg * M_PI / 180;
    const double w = 1 - e2 * std::sin(phi) * std::sin(phi);
    if (w <= 0) {
        x = y = z = 0;
        return;
    }
    const double n = a / std::sqrt(w);
    const double h = height / 1e6;
    x = (n + h) * std::cos(phi) * std::cos(lambda);
    y = (n + h) * std::cos(phi) * std::sin(lambda);
    z = -((1 - e2) * n + h) * std::sin(phi);
}

GobError N3DGobFile::Open(const std::filesystem::path& path) {
    // The old index goes first, so a missing file leaves no types behind from the previous one.
    counts_.clear();
    in_.close();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return kGobMissing;
    in_.open(path, std::ios::binary);
    if (!in_) return kGobMissing;
    size_ = static_cast<int64_t>(std::filesystem::file_size(path, ec));
    char head[kHeaderSize] = {};
    int64_t at = 0;
    // A file without the tag is reported but still read, with its index taken from offset 0
    // instead of 128.
    if (in_.read(head, kHeaderSize) && std::memcmp(head + 61, kTag, 7) == 0) {
        hadTag_ = true;
        at = kHeaderSize;
    } else {
        vWorldMapMessage("Not a VavUzod file.", "ERROR:", os::MB_OK | os::MB_ICONERROR);
    }
    // A file shorter than the header sets the stream's error flags, and the seek would fail while
    // they stand.
    in_.clear();
    in_.seekg(at);
    char block[kTypeBlockSize];
    if (!in_.read(block, kTypeBlockSize)) return kGobBadFile;
    const int32_t types = GetLE<int32_t>(block);
    // Checked before the count sizes the vector. A tagged file with 10 types needs at least 128 +
    // 16 + 40 = 184 bytes.
    if (types < 0 || types > kMaxTypes || at + kTypeBlockSize + 4LL * types > size_) return kGobBadFile;
    std::vector<int32_t> counts(static_cast<size_t>(types));
    // 64 bits are enough: at most 1024 counts below 2^31 are added, and the sum is then multiplied
    // by 32.
    int64_t total = 0;
    for (auto& c : counts) {
        char raw[4];
        if (!in_.read(raw, 4)) return kGobBadFile;
        c = GetLE<int32_t>(raw);
        if (c < 0) return kGobBadFile;
        total += c;
    }
    if (at + kTypeBlockSize + 4LL * types + total * kEntrySize > size_) return kGobBadFile;
    counts_.resize(static_cast<size_t>(types));
    for (int32_t t = 0; t < types; ++t) {
        for (int32_t i = 0; i < counts[static_cast<size_t>(t)]; ++i) {
            char e[kEntrySize];
            if (!in_.read(e, kEntrySize)) return kGobBadFile;
            // The offset is stored unchecked here; the load methods test it before they seek.
            counts_[static_cast<size_t>(t)].push_back({Bounded(e, kEntryNameSize), GetLE<int32_t>(e + kEntryNameSize)});
        }
    }
    return kGobOk;
}

const std::vector<N3DGobFile::Entry>& N3DGobFile::Entries(int type) const {
    // An unknown type yields this shared empty list, so callers can loop without testing the type
    // first.
    static const std::vector<Entry> kNone;
    return type >= 0 && type < TypeCount() ? counts_[static_cast<size_t>(type)] : kNone;
}

bool N3DGobFile::HasEntry(int type, const std::string& name) const {
    for (const auto& e : Entries(type))
        if (e.name == name) return true;
    return false;
}

// Reads one model at the current stream position and stops right after its points and labels,
// where its child groups begin. ReadGroups relies on that position.
GobError N3DGobFile::ReadModel(GobModel& model, int32_t& childGroups) {
    char mh[kModelHeaderSize], bh[kBodyHeaderSize];
    if (!in_.read(mh, kModelHeaderSize) || !in_.read(bh, kBodyHeaderSize)) return kGobBadSeek;
    // Tested before typeCode is filled in. A missing magic thus leaves the code of a fresh model
    // at 0, and callers can tell it from an unknown type code although both give kGobBadModel.
    if (std::memcmp(bh + 32, kMagic, 4) != 0) return kGobBadModel;
    model.typeCode = GetLE<int32_t>(mh);
    childGroups = GetLE<int32_t>(mh + 4);
    model.name = Bounded(bh, 32);
    const int32_t points = GetLE<int32_t>(bh + 36);
    model.edges = GetLE<int32_t>(bh + 40);
    model.faces = GetLE<int32_t>(bh + 44);
    model.pointColour = GetLE<uint32_t>(bh + 48);
    model.lineColour = GetLE<uint32_t>(bh + 52);
    model.faceColour = GetLE<uint32_t>(bh + 56);
    model.flags = GetLE<uint32_t>(bh + 60);
    if (model.typeCode < 0 || model.typeCode > 2) return kGobBadModel;
    // A point series stores 16 + 32 = 48 bytes per point, so 10 points take 480 bytes.
    const int64_t per = model.typeCode == 2 ? kPointSize + kLabelSize : kPointSize;
    const int64_t here = static_cast<int64_t>(in_.tellg());
    // Must precede the allocation, or a damaged count could ask for far more memory than the file
    // has data.
    if (points < 0 || here < 0 || here + points * per > size_ || childGroups < 0) return kGobBadFile;
    std::string raw(static_cast<size_t>(points * per), '\0');
    if (points > 0 && !in_.read(raw.data(), static_cast<std::streamsize>(raw.size()))) return kGobBadSeek;
    model.points.resize(static_cast<size_t>(points));
    for (int32_t i = 0; i < points; ++i) {
        const char* p = raw.data() + static_cast<size_t>(i) * kPointSize;
        GobPoint& g = model.points[static_cast<size_t>(i)];
        g.x = F(p);
        g.y = F(p + 4);
        g.z = F(p + 8);
        // For a point series these two bytes are left unread and the fields keep their zero
        // defaults.
        if (model.typeCode != 2) {
            g.connect = static_cast<uint8_t>(p[12]);
            g.kind = static_cast<uint8_t>(p[13]);
        }
    }
    if (model.typeCode == 2) {
        // Labels follow as one block after the last point, not beside each point.
        const char* labels = raw.data() + static_cast<size_t>(points) * kPointSize;
        for (int32_t i = 0; i < points; ++i)
            model.labels.push_back(Bounded(labels + static_cast<size_t>(i) * kLabelSize, kLabelSize));
    }
    return kGobOk;
}

// Reads count groups in sequence. A failure drops the group in progress, while groups completed
// before it stay in the vector.
GobError N3DGobFile::ReadGroups(int32_t count, std::vector<GobGroup>& groups, bool reportUnknownType) {
    for (int32_t g = 0; g < count; ++g) {
        char rec[kGroupRecordSize];
        if (!in_.read(rec, kGroupRecordSize)) return kGobBadSeek;
        GobGroup group;
        group.name = Bounded(rec, kGroupNameSize);
        const int32_t models = GetLE<int32_t>(rec + kGroupNameSize);
        const int64_t here = static_cast<int64_t>(in_.tellg());
        // Each model takes at least its two headers, 80 bytes, which bounds the count before the
        // loop.
        if (models < 0 || here + static_cast<int64_t>(models) * (kModelHeaderSize + kBodyHeaderSize) > size_)
            return kGobBadFile;
        for (int32_t m = 0; m < models; ++m) {
            GobModel model;
            // Nesting ends at this level: a child model's own group count is read but not
            // followed.
            int32_t ignored = 0;
            if (GobError e = ReadModel(model, ignored); e != kGobOk) {
                if (reportUnknownType && e == kGobBadModel && (model.typeCode < 0 || model.typeCode > 2))
                    vWorldMapMessage("Default case reached: " + std::to_string(model.typeCode), "Error:",
                                     os::MB_OK | os::MB_ICONERROR);
                return e;
            }
            group.models.push_back(std::move(model));
        }
        groups.push_back(std::move(group));
    }
    return kGobOk;
}

GobError N3DGobFile::ReadModelAt(int64_t offset, GobModel& model, int32_t& childGroups) {
    // The offset must leave room for both model headers within the file.
    if (offset < 0 || offset + kModelHeaderSize + kBodyHeaderSize > size_) return kGobBadSeek;
    // An earlier read may have run past the end; its error flags must go before the seek.
    in_.clear();
    in_.seekg(offset);
    return ReadModel(model, childGroups);
}

GobError N3DGobFile::LoadType(int type, std::vector<GobModel>& models) {
    for (const auto& e : Entries(type)) {
        if (e.offset < 0) continue;
        GobModel model;
        int32_t groups = 0;
        GobError err = ReadModelAt(e.offset, model, groups);
        // A model of no known kind cannot be made: the load ends there, and
        // the models read before stay.
        if (err == kGobBadModel && (model.typeCode < 0 || model.typeCode > 2)) return err;
        if (err == kGobOk) {
            // A child model that cannot be made fails the whole load.
            err = ReadGroups(groups, model.children, true);
            if (err == kGobBadModel) return err;
        }
        // A file that ends inside the child groups also arrives here, and the parent model is
        // dropped with them.
        if (err == kGobBadModel || err == kGobBadSeek) continue;  // no model there
        // What remains is kGobBadFile, from a count that cannot fit the file; it ends the load.
        if (err != kGobOk) return err;
        models.push_back(std::move(model));
    }
    return kGobOk;
}

// The first entry with the tile's name decides the result. A bad offset or an unreadable container
// counts as no such tile, giving kGobOk with models still empty, while a container without groups
// is an error.
GobError N3DGobFile::LoadTileType(int type, const std::string& tile, std::optional<std::vector<GobModel>>& models) {
    models.reset();
    for (const auto& e : Entries(type)) {
        if (e.name != tile) continue;
        if (e.offset < 0 || e.offset + kModelHeaderSize + kBodyHeaderSize > size_) return kGobOk;
        in_.clear();
        in_.seekg(e.offset);
        GobModel container;
        int32_t groups = 0;
        if (ReadModel(container, groups) != kGobOk) return kGobOk;
        if (groups < 1) return kGobBadFile;
        std::vector<GobGroup> first;
        // Only the first group is read, even when the container declares more.
        if (GobError err = ReadGroups(1, first, false); err != kGobOk) return err;
        if (first[0].name != TypeName(type)) {
            vWorldMapMessage("This is a bad thing", "Note:", os::MB_OK);
            return kGobBadFile;
        }
        models = std::move(first[0].models);
        return kGobOk;
    }
    return kGobOk;
}

// The list grows up to type, which must not be negative. Adding type 3 first leaves types 0 to 2
// present but without entries.
void GobWriter::Add(int type, const std::string& name, GobModel model) {
    if (type >= static_cast<int>(entries_.size())) entries_.resize(static_cast<size_t>(type) + 1);
    entries_[static_cast<size_t>(type)].emplace_back(name, std::move(model));
}

namespace {

// Mirrors ReadModel and ReadGroups field by field. Children are written with withChildren false,
// so their group count is 0 and the nesting stays one level deep.
void PutModel(std::string& out, const GobModel& m, bool withChildren) {
    char mh[kModelHeaderSize] = {}, bh[kBodyHeaderSize] = {};
    PutLE<int32_t>(mh, m.typeCode);
    PutLE<int32_t>(mh + 4, withChildren ? static_cast<int32_t>(m.children.size()) : 0);
    PutName(bh, 32, m.name);
    std::memcpy(bh + 32, kMagic, 4);
    PutLE<int32_t>(bh + 36, static_cast<int32_t>(m.points.size()));
    PutLE<int32_t>(bh + 40, m.edges);
    PutLE<int32_t>(bh + 44, m.faces);
    PutLE<uint32_t>(bh + 48, m.pointColour);
    PutLE<uint32_t>(bh + 52, m.lineColour);
    PutLE<uint32_t>(bh + 56, m.faceColour);
    PutLE<uint32_t>(bh + 60, m.flags);
    out.append(mh, kModelHeaderSize);
    out.append(bh, kBodyHeaderSize);
    for (const auto& p : m.points) {
        char r[kPointSize] = {};
        PutLE<float>(r, p.x);
        PutLE<float>(r + 4, p.y);
        PutLE<float>(r + 8, p.z);
        if (m.typeCode != 2) {
            r[12] = static_cast<char>(p.connect);
            r[13] = static_cast<char>(p.kind);
        }
        out.append(r, kPointSize);
    }
    if (m.typeCode == 2)
        for (size_t i = 0; i < m.points.size(); ++i) {
            char l[kLabelSize];
            // A missing label is written as an empty field, because the reader expects one for
            // every point.
            PutName(l, kLabelSize, i < m.labels.size() ? m.labels[i] : std::string());
            out.append(l, kLabelSize);
        }
    if (!withChildren) return;
    for (const auto& g : m.children) {
        char rec[kGroupRecordSize] = {};
        PutName(rec, kGroupNameSize, g.name);
        PutLE<int32_t>(rec + kGroupNameSize, static_cast<int32_t>(g.models.size()));
        out.append(rec, kGroupRecordSize);
        for (const auto& child : g.models) PutModel(out, child, false);
    }
}

}  // namespace

std::string GobWriter::Bytes() const {
    std::string head(kHeaderSize, '\0');
    PutName(head.data(), 60, "Orbelle world data");
    head[60] = static_cast<char>(0xFF);
    std::memcpy(head.data() + 61, kTag, 7);
    head[68] = '1';
    head[69] = 1;
    std::string out = head;
    char block[kTypeBlockSize] = {};
    PutLE<int32_t>(block, static_cast<int32_t>(entries_.size()));
    out.append(block, kTypeBlockSize);
    size_t total = 0;
    for (const auto& list : entries_) {
        char c[4];
        PutLE<int32_t>(c, static_cast<int32_t>(list.size()));
        out.append(c, 4);
        total += list.size();
    }
    std::string models;
    // The index precedes the models but holds their offsets, so its full size is worked out first.
    // With one type and one entry the first model starts at 128 + 16 + 4 + 32 = 180.
    const size_t modelsAt = out.size() + total * kEntrySize;
    for (const auto& list : entries_)
        for (const auto& [name, model] : list) {
            char e[kEntrySize] = {};
            PutName(e, kEntryNameSize, name);
            // The offset is taken before the model is appended, so it marks the model's first
            // byte. The field is a signed 32-bit number, which limits the file to 2 GiB.
            PutLE<int32_t>(e + kEntryNameSize, static_cast<int32_t>(modelsAt + models.size()));
            out.append(e, kEntrySize);
            PutModel(models, model, true);
        }
    return out + models;
}

bool GobWriter::Write(const std::filesystem::path& path, std::string* error) const {
    return os::SaveFileAtomically(path, Bytes(), error);
}

}  // namespace worldmap
