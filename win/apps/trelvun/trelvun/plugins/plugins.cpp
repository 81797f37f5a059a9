/*
 * Runs the commands whose work is done by separate libraries, and builds the identity record one
 * of them receives. Each command gives CallEntry a library name, an entry name and two callbacks,
 * one to report a failure and one to make the call with the right arguments. The two configuration
 * commands store the brand in the registry before that, since it is not among the entry's
 * arguments. The result tells whether the entry was called, not what it returned.
 */
#include "win/apps/trelvun/trelvun/plugins/plugins.h"

#include <cstring>

#include "classlib/base/bytefield.h"
#include "platform/com/bstr.h"
#include "platform/os/library.h"
#include "win/apps/trelvun/trelvun/plugins/pluginabi.h"
#include "win/owlext/validatr/valtexts.h"
#include "win/winext/msgboxr.h"
#include "win/winext/verinfo/verinfo.h"

namespace {

// Not among kEntries: Warn looks it up without a table of its own and uses a fixed caption if
// nothing is found.
constexpr unsigned kTextProgramName = 220;
constexpr unsigned kTextNoZuvex = 291, kTextNoKestrova = 292, kTextNoHalvork = 293;
constexpr os::StringEntry kEntries[] = {
    {kTextNoZuvex, "A required DLL 'zuvex32.dll' is either missing or corrupt."},
    {kTextNoKestrova, "A required program file 'kestrova.dll' is either missing or corrupt."},
    {kTextNoHalvork, "A required DLL 'halvork.dll' is either missing or corrupt."},
};
static_assert(os::IdsAscend(kEntries), "the texts' numbers must ascend: lookups search the table");
constexpr const char* kBrandKey = "Software\\Travek\\Zuvex32\\Brand";
constexpr const char* kBluetoothCaption = "HLQ Bluetooth Download";
constexpr std::size_t kNameChars = 8;

void Warn(os::HWND owner, unsigned textId) {
    std::string caption = sModuleText({}, kTextProgramName);
    if (caption.empty())
        caption = "Orbelle";
    iMessageBox(owner, sModuleText(kEntries, textId).c_str(), caption.c_str(), os::MB_OK | os::MB_ICONWARNING,
                nullptr);
}

}  // namespace

PKestrovaProgramID::PKestrovaProgramID(std::string_view name, int32_t major, int32_t minor) {
    name = name.substr(0, kNameChars);
    // The blanks go in first and the name over them, so a name of seven letters keeps one blank
    // before the zero byte.
    std::memset(bytes_.data(), ' ', kNameChars);
    std::memcpy(bytes_.data(), name.data(), name.size());
    bytes_[kNameChars] = 0;
    // The numbers start right after the zero byte at 8: major fills bytes 9 to 12 and minor 13 to
    // 16, 17 bytes in all. They are unaligned, hence the byte-wise helpers.
    bytefield::PutLE(bytes_.data() + 9, major);
    bytefield::PutLE(bytes_.data() + 13, minor);
}

// Copies 17 bytes without looking at them, so the caller must supply that many.
PKestrovaProgramID::PKestrovaProgramID(const unsigned char* record) { std::memcpy(bytes_.data(), record, kSize); }

// The view points into this record and is valid only as long as the record lives.
std::string_view PKestrovaProgramID::Name() const {
    return {reinterpret_cast<const char*>(bytes_.data()), kNameChars};
}
int32_t PKestrovaProgramID::Major() const { return bytefield::GetLE<int32_t>(bytes_.data() + 9); }
int32_t PKestrovaProgramID::Minor() const { return bytefield::GetLE<int32_t>(bytes_.data() + 13); }

std::wstring sWidenUtf8(const std::string& text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot start a
        // character.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        char32_t code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        // The test for -1 must come first, as the sum is unsigned. A character cut off by the end
        // of the text fails here, before any byte beyond it is read.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            // Each following byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 29 hex gives
            // E9.
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(ok ? static_cast<wchar_t>(code) : L'\uFFFD');
        // After a bad byte the scan moves on by one only, so a good character right behind it is
        // still found. E2 82 at the end of the text gives two U+FFFD.
        i += ok ? extra + 1 : 1;
    }
    return out;
}

VPluginCalls::VPluginCalls(std::filesystem::path folder, os::RegistryStore registry)
    : folder_(std::move(folder)), registry_(std::move(registry)) {}

void VPluginCalls::WriteBrand(int brand) {
    // A failing write is passed over: the library then shows its first brand.
    registry_.SetValue(kBrandKey, "Brand Index", os::RegValue::Text(brand == 1 ? "1" : "0"));
}

namespace {

// Loads the library, calls its entry through `call` and unloads it; `fail`
// tells the user about a library or an entry that is not there.
template <class Entry, class Fail, class Call>
VPluginCalls::Result CallEntry(const std::filesystem::path& folder, const char* library, const char* entry,
                               Fail fail, Call call) {
    // Held until this function returns, because the entry's address is valid only while the
    // library is loaded.
    const auto loaded = os::Library::Load(library, nullptr, folder);
    if (!loaded) {
        fail(false);
        return VPluginCalls::Result::NotInstalled;
    }
    const auto function = loaded->Function<Entry>(entry);
    if (!function) {
        // The flag tells fail that the library did load and just the entry is absent; the
        // Bluetooth command words its message by it.
        fail(true);
        return VPluginCalls::Result::EntryMissing;
    }
    call(function);
    return VPluginCalls::Result::Called;
}

}  // namespace

VPluginCalls::Result VPluginCalls::ConvertToRinex(os::HWND frame, const std::string& xmlFolder) {
    return CallEntry<TShowRinexConversionDlg>(
        folder_, "kestrova.dll", "ShowRinexConversionDlg", [&](bool) { Warn(frame, kTextNoKestrova); },
        [&](TShowRinexConversionDlg entry) {
            // Lives until the entry has returned, so the pointer to its bytes holds for the whole
            // call.
            const PKestrovaProgramID id("Orbelle", iProgramMajorVersion(), iProgramMinorVersion());
            entry(xmlFolder.c_str(), id.Record().data(), 0);
        });
}

VPluginCalls::Result VPluginCalls::ConfigureBinaryReceiver(os::HWND client, int brand) {
    // Must come before the call: the entry takes no arguments, and the brand reaches it through
    // the registry.
    WriteBrand(brand);
    return CallEntry<TShowZuvexDlg>(
        folder_, "zuvex32.dll", "ShowZuvexDlg", [&](bool) { Warn(client, kTextNoZuvex); },
        [](TShowZuvexDlg entry) { entry(); });
}

VPluginCalls::Result VPluginCalls::ConfigureReceiverSeries(os::HWND client, int model,
                                                           const std::string& programFolder) {
    // Resets the brand that an earlier ConfigureBinaryReceiver(client, 1) may have left in the
    // registry.
    WriteBrand(0);
    return CallEntry<TShowPowerupConfigDlg>(
        folder_, "halvork.dll", "ShowPowerupConfigDlg", [&](bool) { Warn(client, kTextNoHalvork); },
        [&](TShowPowerupConfigDlg entry) { entry(0, model == 1 ? 1 : 0, programFolder.c_str()); });
}

VPluginCalls::Result VPluginCalls::DownloadBluetooth(const std::string& transferFolder) {
    return CallEntry<TCreateBluetoothDialog>(
        folder_, "Lissomar.dll", "CreateBluetoothDialog",
        [](bool loaded) {
            iMessageBox(nullptr, loaded ? "Invalid version of Lissomar.dll" : "Could not load Lissomar.dll",
                        kBluetoothCaption, os::MB_OK, nullptr);
        },
        [&](TCreateBluetoothDialog entry) { entry(com::Utf8ToWide(transferFolder).c_str()); });
}
