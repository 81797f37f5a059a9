#pragma once
// One module of the list that the walker of 16-bit executables gives: the
// module, the file that provides it and whether it was found through a
// reference. The programs here are ELF and nothing walks them, so no list is
// built (docs/linux-mapping.md); the record keeps the list's shape.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct VModuleNode {
    static constexpr std::size_t kNameChars = 8;
    static constexpr std::size_t kPathChars = 127;

    std::string name;         // at most kNameChars
    std::string path;         // at most kPathChars
    int32_t referenced = 0;   // 0 the walked file itself, 1 found through a reference
    std::unique_ptr<VModuleNode> next;
};
