#pragma once
// The figures of the fourteen instrument models of the device pane, in
// display order (the model objects themselves are in nerabell/models). A
// row whose protocol does not exist yet is served by a TableModel, which
// lists, names and configures itself but cannot connect.

#include <cstdint>
#include <span>

#include "nerabell/objects/devices.h"

namespace nerabell {

struct ModelRow {
    const char* className;  // the protocol's model class
    int32_t nameId;
    int32_t filterId;
    int32_t iconId;
    int32_t variant;  // the class's variant flag; -1 for a class without one
    int32_t flags;    // GetFlags
    bool hasSettings;  // false: reached without a port (no capability or settings word)
    uint32_t capabilities;
    uint32_t defaultSettings;
};

inline constexpr size_t kModelCount = 14;

std::span<const ModelRow, kModelCount> ModelRows();

// A model built from its row.
class TableModel : public OldDevices {
public:
    explicit TableModel(const ModelRow& row) : row_(row) {}
    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT GetCommSettings(int32_t* settings) override;
    const ModelRow& Row() const { return row_; }

private:
    const ModelRow& row_;
};

}  // namespace nerabell
