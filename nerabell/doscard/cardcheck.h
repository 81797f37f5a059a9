#pragma once
// The check of a card's file system before anything is written to it: every
// cluster chain of every file and folder must stay on the card, end where
// the file's size says, never run into a free cluster, never loop and never
// share a cluster with another chain; folders may not nest without end and
// the FAT copies must agree. Writing to a card that fails it could free or
// overwrite clusters another file still holds.

#include <optional>
#include <string>

#include "nerabell/doscard/dwq2dos.h"

namespace doscard {

// Folders nested deeper than this are taken for a damaged card.
inline constexpr int kMaxFolderDepth = 32;

// What is wrong with the card (a sentence part naming the file), or none
// when it is sound. A card error while reading also gives none; the image
// is then in its error state.
std::optional<std::string> FindDamage(DWQ2DOS& image, FAT& fat);

}  // namespace doscard
