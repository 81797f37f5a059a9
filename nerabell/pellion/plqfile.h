#pragma once
// The local receiver file (".plq") made from a downloaded receiver file: a
// 162-byte header (the file-description frame's first 78 payload bytes
// after its sub-message byte, 56 bytes of the file's directory entry, 26
// zero bytes, the 16-bit sum of those 160 bytes) followed by the receiver's
// frames in recorded order without the description frame.
//
// A download writes the receiver file from its byte 19 on; the 5 bytes
// before (the start of the first frame) are held apart until conversion.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "nerabell/pellion/messages.h"

namespace nerabell::pellion {

inline constexpr size_t kHeldBytes = 5;
using HeldBytes = std::array<uint8_t, kHeldBytes>;
// Receiver bytes not kept at the start of the file, and where a download
// starts writing.
inline constexpr uint32_t kSkippedBytes = 14;
inline constexpr uint32_t kWriteStart = kSkippedBytes + kHeldBytes;
inline constexpr size_t kPlqHeaderSize = 162;
inline constexpr size_t kDescriptionFrameSize = 167;  // with its sum

// Where the description frame starts in the downloaded file (the first frame
// starts at -5, in the held bytes) and the frame itself; nullopt when a frame
// is cut short, a sum is wrong or no description frame comes.
struct Description {
    long position = 0;
    Frame frame;
};
std::optional<Description> FindDescription(std::FILE* file, const HeldBytes& held);

// The 160 header bytes from the description frame and the directory entry
// (null when it could not be read).
std::array<uint8_t, 160> BuildHeader(const Frame& description, const DirectoryEntry* entry);

// Turns the downloaded file at `path` into the local receiver file in place.
// `lookUp` reads the file's directory entry from the receiver. An empty file
// stays empty. False on a bad file (`badFormat` set) or a failed read or
// write.
bool ConvertDownload(const char* path, const HeldBytes& held,
                     const std::function<std::optional<DirectoryEntry>()>& lookUp, bool* badFormat);

}  // namespace nerabell::pellion
