#pragma once
// Projection definitions (a named, numbered parameter set with its datum and
// linear unit) and the manager of a definitions file, with its id bookkeeping
// and the "Deleted" marker that keeps the highest id ever given out.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

constexpr std::size_t kProjectionDefRecordSize = 256;
constexpr int16_t kProjTypeUtmAuto = 1;
constexpr int16_t kProjTypeLocalGrid = 100;
constexpr int16_t kProjTypeGeographic = 0x7fff;
constexpr int16_t kProjDefDeleted = 0x0001;
constexpr int16_t kProjDefTemplate = 0x0002;
constexpr int16_t kProjDefStatePlane = 0x0004;
constexpr int16_t kProjDefGenerated = 0x1000;

class VDatum;
class VProjection;
class VProjectionDefFileManager;

class VProjectionDef {
public:
    int16_t id = 0;
    int16_t type = 0;
    char name[12] = {};
    char description[60] = {};
    int16_t datumId = 0;
    double params[14] = {};
    int16_t flags = 0;
    double unitFactor = 1.0;

    VProjectionDef() = default;
    VProjectionDef(const VProjectionDef& other);
    VProjectionDef& operator=(const VProjectionDef& other);
    ~VProjectionDef();

    void AttachBaseDefinition(VProjectionDef* base, bool owned);
    VProjectionDef* GetBaseDefinition() const { return base_; }
    int16_t GetBaseDefinitionId() const;
    bool operator==(const VProjectionDef& other) const;
    // False when the unit factor is not a positive number or a parameter is
    // not finite: such a record is damaged.
    bool HasSoundNumbers() const;

    // Defined with the projections: a working projection, or null when the
    // type has no formulas. The caller owns the result.
    VProjection* CreateProjection(VDatum* datum, bool ownsDatum) const;

    bool Read(std::istream& in);
    void Write(std::ostream& out) const;
    // Finds the definition by id; a local grid also brings its base chain.
    bool ReadById(VProjectionDefFileManager& file, int16_t wantedId);

private:
    void CopyData(const VProjectionDef& other);
    bool ReadByIdGuarded(VProjectionDefFileManager& file, int16_t wantedId, std::vector<int16_t>& seen);

    VProjectionDef* base_ = nullptr;
    bool ownsBase_ = false;
};

class VProjectionDefManagerArray {
public:
    void Add(VProjectionDef* def) { items_.emplace_back(def); }
    void AddAt(VProjectionDef* def, std::size_t index);
    // Removes the entry; the definition is returned when it is kept, else deleted.
    VProjectionDef* Detach(std::size_t index, bool destroy);
    std::size_t Count() const { return items_.size(); }
    VProjectionDef* At(std::size_t index) const { return items_.at(index).get(); }
    void Flush() { items_.clear(); }
    VProjectionDef* FirstThat(bool (*test)(const VProjectionDef&, int16_t), int16_t arg) const;

protected:
    std::vector<std::unique_ptr<VProjectionDef>> items_;
};

class VProjectionDefManager : public VProjectionDefManagerArray {
public:
    VProjectionDefManager() = default;
    VProjectionDefManager(const char* path, int16_t firstId);
    // The definitions of a file already opened (or held in memory); its path
    // is the one a save to its own file writes.
    VProjectionDefManager(VProjectionDefFileManager& file, int16_t firstId);
    VProjectionDefManager& operator=(const VProjectionDefManager& other);
    VProjectionDefManager(const VProjectionDefManager&) = delete;

    bool GetById(int16_t id, VProjectionDef* out) const;
    int IndexOfId(int16_t id) const;
    bool GetLocalGridsOnBase(int16_t baseId, std::vector<VProjectionDef*>* out) const;
    int16_t NextId() const { return static_cast<int16_t>(lastId_ + 1); }
    void AddDefinition(VProjectionDef* def, bool keepId);
    bool Save(const char* path) const;
    // Writes the records into a file created for them (Save commits it).
    bool Write(VProjectionDefFileManager& file) const;
    bool SaveToOwnFile() const;
    int16_t GetLastId() const { return lastId_; }
    const std::string& GetPath() const { return path_; }

private:
    std::string path_;
    int16_t lastId_ = -1;
    int16_t firstId_ = 1;
};
