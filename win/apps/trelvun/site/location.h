#pragma once
// Named points of the site and control-point tables, and the walk over a
// table. Coordinates are WGS84: x longitude, y latitude (radians), z height.

#include <cstdint>
#include <memory>
#include <string>

#include "indep/project/coordinate.h"
#include "win/apps/trelvun/site/obstruct.h"

class Data4;
class VSiteLocation;

inline constexpr uint16_t kSiteNameCapacity = 16;

class VLocation {
public:
    explicit VLocation(uint16_t capacity);
    VLocation(const VSiteLocation& other);
    VLocation(const VLocation& other);
    VLocation& operator=(const VLocation& other);
    virtual ~VLocation() = default;
    // Case-sensitive, as the plan view's selection compares names.
    virtual bool IsSameName(const VLocation& other) const { return name_ == other.name_; }

    // At most the capacity, trailing blanks removed.
    void SetName(const char* text);
    const char* GetName() const { return name_.c_str(); }
    uint16_t GetCapacity() const { return capacity_; }
    VCoordinate GetCoordinate() const { return coordinate_; }
    void SetCoordinate(const VCoordinate& c) { coordinate_ = c; }
    int16_t GetAttribute() const { return attribute_; }
    void SetAttribute(int16_t a) { attribute_ = a; }

private:
    std::string name_;
    uint16_t capacity_;
    int16_t attribute_ = 0;
    VCoordinate coordinate_;
};

class VSite : public VLocation {
public:
    VSite() : VLocation(kSiteNameCapacity) {}
    VSite(const VSite& other) : VSite() { *this = other; }
    VSite& operator=(const VSite& other);
    bool IsSelected() const { return selected_; }
    void SetSelected(bool on) { selected_ = on; }
    VObstructionDataManager& GetObstructionDataManager() { return obstructions_; }
    const VObstructionDataManager& GetObstructionDataManager() const { return obstructions_; }

private:
    bool selected_ = false;
    VObstructionDataManager obstructions_{false};
};

class VSiteLocation : public VLocation {
public:
    explicit VSiteLocation(uint16_t capacity) : VLocation(capacity) {}
    bool IsSelected() const { return selected_; }
    void SetSelected(bool on) { selected_ = on; }

private:
    bool selected_ = false;
};

// Walks a table's undeleted records (optionally the selected ones only) in
// the table's current order. Nothing else may move the table during a walk.
class VLocationIterator {
public:
    VLocationIterator(uint16_t capacity, Data4& table, bool skipDeleted);
    void Rewind();
    bool SetSelectedOnly(bool on);
    bool IsValid();
    VSiteLocation Next();

private:
    void Qualify();

    uint16_t capacity_;
    Data4& table_;
    bool skipDeleted_;
    bool hasSelected_ = false;
    bool selectedOnly_ = false;
};
