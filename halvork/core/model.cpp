#include "halvork/core/model.h"

namespace halvork {
namespace {
uint8_t g_model = 255;  // the library's user-interface thread is its only user
}

uint8_t SetConfigurationModel(uint8_t model) { return g_model = model; }
uint8_t GetConfigurationModel() { return g_model; }

}  // namespace halvork
