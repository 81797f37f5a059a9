#pragma once
// Which receiver series the library serves while it is loaded: 1 the
// HalvorE DX configurations, any other value HalvorK R/RX. It selects
// captions, the groups file, default texts and model checks.

#include <cstdint>

namespace halvork {

inline constexpr uint8_t kModelHalvorEDx = 1;

// Stores the model and returns it; until it is first set the model is 255.
uint8_t SetConfigurationModel(uint8_t model);
uint8_t GetConfigurationModel();
inline bool IsHalvorEDx() { return GetConfigurationModel() == kModelHalvorEDx; }

}  // namespace halvork
