#pragma once
// fsck.fat (dosfstools) on a card image for the tests. It takes no sectors
// under 512 bytes, so it is shown the card's file system in 512-byte
// sectors: the same FAT and root entries, each 256-byte cluster in a sector
// of its own (padded with zeros) and every file's size doubled, so that
// chain lengths check alike. Files in the root only: folders are not
// rewritten.

#include <cstring>
#include <string>

#include "nerabell/doscard/geometry.h"
#include "nerabell/doscard/testing/mtools.h"

namespace doscardtest {

inline void PutLe(std::string& s, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The card image `card` (its own layout, one FAT) in 512-byte sectors.
inline std::string AsFsckImage(const std::string& card, const doscard::CardGeometry& g) {
    const uint32_t fatSectors = (g.fatBlocks + 1u) / 2;
    const uint32_t rootEntries = (g.rootBlocks * 8u + 15u) / 16 * 16;
    const uint32_t dataStart = 1 + fatSectors + rootEntries / 16;
    std::string out(static_cast<size_t>(dataStart + g.clusters) * 512, '\0');
    const char boot[] = "\xEB\x3C\x90MSWIN4.1";
    std::memcpy(out.data(), boot, 11);
    PutLe(out, 11, 512, 2);
    PutLe(out, 13, 1, 1);
    PutLe(out, 14, 1, 2);
    PutLe(out, 16, 1, 1);
    PutLe(out, 17, rootEntries, 2);
    PutLe(out, 19, dataStart + g.clusters, 2);
    PutLe(out, 21, 0xF8, 1);
    PutLe(out, 22, fatSectors, 2);
    PutLe(out, 24, 1, 2);
    PutLe(out, 26, 1, 2);
    PutLe(out, 38, 0x29, 1);
    PutLe(out, 39, 0x12345678, 4);
    std::memcpy(out.data() + 43, "NO NAME    ", 11);
    std::memcpy(out.data() + 54, g.fatBits == 12 ? "FAT12   " : "FAT16   ", 8);
    PutLe(out, 510, 0xAA55, 2);
    out.replace(512, static_cast<size_t>(g.fatBlocks) * 256, card, 256, static_cast<size_t>(g.fatBlocks) * 256);
    out[512] = static_cast<char>(0xF8);  // the boot sector's media byte
    const size_t root = static_cast<size_t>(1 + fatSectors) * 512;
    const size_t cardRoot = static_cast<size_t>(1 + g.fatBlocks) * 256;
    for (size_t e = 0; e < static_cast<size_t>(g.rootBlocks) * 8; ++e) {
        std::string entry = card.substr(cardRoot + e * 32, 32);
        const auto first = static_cast<uint8_t>(entry[0]);
        if (first != 0 && first != 0xE5 && !(entry[11] & 0x18)) {
            uint32_t size = 0;
            for (int i = 0; i < 4; ++i)
                size |= static_cast<uint32_t>(static_cast<uint8_t>(entry[28 + static_cast<size_t>(i)])) << (8 * i);
            PutLe(entry, 28, size * 2, 4);
        }
        out.replace(root + e * 32, 32, entry);
    }
    const size_t cardData = cardRoot + static_cast<size_t>(g.rootBlocks) * 256;
    for (size_t c = 0; c < g.clusters; ++c)
        out.replace(static_cast<size_t>(dataStart + c) * 512, 256, card, cardData + c * 256, 256);
    return out;
}

// fsck.fat -n of the card image at `image`; its report.
inline Outcome FsckCard(const std::string& image, const doscard::CardGeometry& g) {
    const std::string shown = image + ".fsck";
    {
        std::ofstream out(shown, std::ios::binary);
        const std::string bytes = AsFsckImage(Slurp(image), g);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Outcome run = MtoolsRun("fsck.fat -n '" + shown + "'");
    std::remove(shown.c_str());
    return run;
}

}  // namespace doscardtest
