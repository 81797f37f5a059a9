#pragma once
// The pictures of the tool-bar commands (the bitmap ids of the commands
// table), drawn by the program. They are the module's bitmap resources, so
// the tool bar's buttons and the customiser's lists show the same picture.

#include <memory>

namespace owl {
class TDib;
class TModule;
}  // namespace owl

inline constexpr int kToolbarPictureSize = 18;

// The picture of a bitmap id of the commands table; null for any other id.
std::unique_ptr<owl::TDib> ToolbarPicture(int bitmapId);

// Adds the pictures to the module's bitmaps, unless it has them already.
void vAddToolbarPictures(owl::TModule& module);
