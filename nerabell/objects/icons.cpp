#include "nerabell/objects/icons.h"

namespace nerabell {

namespace {

struct Icon {
    int32_t resource;
    const char* name;
};

constexpr Icon kModelIcons[] = {
    {4816, "media-flash"},            // memory module
    {4817, "media-flash"},            // QNTVX card
    {4819, "media-flash"},            // QNT2 memory and card
    {4820, "drive-removable-media"},  // receivers
    {4827, "drive-removable-media"}, {4828, "drive-removable-media"}, {4830, "drive-removable-media"},
    {4832, "drive-removable-media"}, {4835, "drive-removable-media"},
    {4829, "pda"}, {4833, "pda"},  // hand controllers
    {4893, "pda"},                 // the Z-Bin data collector
    {4822, "text-x-generic"},      // a memory model's one pseudo-file
    {4894, "camera-photo"},        // total stations
    {4895, "camera-photo"},
    {4896, "camera-photo"}, {4897, "camera-photo"},
};

// Icons 4800 to 4815 are the device files' own.
constexpr int32_t kFileIcons = 16;

}  // namespace

std::string IconName(int32_t resource) {
    for (const Icon& icon : kModelIcons)
        if (icon.resource == resource)
            return icon.name;
    if (resource >= kFileIconBase && resource < kFileIconBase + kFileIcons)
        return "text-x-generic";
    return {};
}

}  // namespace nerabell
