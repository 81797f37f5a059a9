#pragma once
// An instrument's serial settings and the learned transfer figures, kept in
// the registry store per device (its display name) and per link:
//   Software\TRAVEK\Nerabell v3\<device>          Port Baud DataBit Parity StopBit DeviceUsed IrDADevice
//   Software\TRAVEK\Nerabell v3\<device>\<link>   Byte File
// <link> is "IrDA", the baud rate ("9600") for a serial link, else "Other".
// All values are text; a value that cannot be read takes its default and a
// value that cannot be written is lost (the copy goes on without it).

#include <cstdint>

#include "nerabell/core/interfaces.h"
#include "platform/os/registry.h"

namespace nerabell {

// A pane's learned figures (-1.0 when nothing is known): rate R, ten times
// the bytes per second (a number like a baud rate); perFile F, milliseconds
// of overhead per file.
struct LearnedFigures {
    double rate = -1.0;
    double perFile = -1.0;
};

// The default overhead of one file when nothing has been learned.
inline constexpr double kDefaultPerFileMs = 2547.764;

// Reads the device's settings (defaults from its capabilities for what is
// missing), applies them to it and reads the figures of its link.
// `rememberedBaud` becomes the baud rate of the settings applied. Nothing
// happens for a null device or one without a name.
void LoadDeviceSettings(IDeviceInfo* device, LearnedFigures& figures, uint32_t& rememberedBaud,
                        os::RegistryStore store = os::UserRegistry());
// Writes the device's current settings and `figures` (under the link of
// `rememberedBaud` for a serial link), then loads them back.
void SaveDeviceSettings(IDeviceInfo* device, LearnedFigures& figures, uint32_t& rememberedBaud,
                        os::RegistryStore store = os::UserRegistry());

}  // namespace nerabell
