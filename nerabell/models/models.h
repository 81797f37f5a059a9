#pragma once
// The model objects of the device pane, one per row of the model table and
// in its order: built when the library loads, kept until it unloads. Each
// instrument protocol puts its model here in place of its row's TableModel.

#include <span>

#include "nerabell/objects/modeltable.h"

namespace nerabell {

std::span<Devices* const, kModelCount> ModelTable();

// The models built with the library but not listed in the table (the DWQ
// card readers), reached by the window's caller.
std::span<Devices* const> UnlistedModels();

}  // namespace nerabell
