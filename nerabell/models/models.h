#pragma once
// The model objects of the device pane, one per row of the model table and
// in its order: built when the library loads, kept until it unloads. Each
// instrument protocol puts its model here in place of its row's TableModel.

#include <span>

#include "nerabell/objects/modeltable.h"

namespace nerabell {

std::span<Devices* const, kModelCount> ModelTable();

// The models the library builds beside the table's: QNTVX, QNT2, KOR
// Series 100, Vexmor/31 (VMX format), Tamsel, the two DWQ card readers and
// Vexmor/31 (Z-Bin format), reached by the window's caller.
inline constexpr size_t kUnlistedModelCount = 8;
std::span<Devices* const, kUnlistedModelCount> UnlistedModels();

}  // namespace nerabell
