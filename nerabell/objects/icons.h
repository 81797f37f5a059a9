#pragma once
// Icons of the object trees: each icon resource number of the models and
// device files stands for an icon of the desktop's theme, named as the
// freedesktop icon naming rules name them; the window draws it.

#include <cstdint>
#include <string>

namespace nerabell {

// The device-file icons are 4800 plus an icon number.
inline constexpr int32_t kFileIconBase = 4800;

// The theme icon of a resource number; empty when the library has no such icon.
std::string IconName(int32_t resource);

}  // namespace nerabell
