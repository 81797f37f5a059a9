/*
 * Reads and writes the library's few values in the user's registry store. Reads go through one
 * helper that replaces a missing or wrongly typed value with a fallback, so callers always get
 * usable text.
 */
#include "zuvex/settings.h"

#include "classlib/base/numparse.h"
#include "platform/os/registry.h"

namespace zuvex {

namespace {

const std::string kBrandKey = std::string(kLibraryKey) + "\\Brand";
const std::string kPortKey = std::string(kLibraryKey) + "\\Default Port Settings";
const std::string kHelpKey = std::string(kLibraryKey) + "\\Help";

std::string ReadText(const std::string& key, const char* name, const std::string& fallback)
{
    // A value of another registry type, such as a number, counts as missing.
    const auto value = os::UserRegistry().GetValue(key, name);
    return value && value->type == os::RegType::String ? value->data : fallback;
}

// The leading decimal number of a text.
bool LeadingNumber(const std::string& text, long* value)
{
    const char* p = text.c_str();
    return boScanInt(p, *value);
}

}  // namespace

int ReadBrand()
{
    long brand = 0;
    return LeadingNumber(ReadText(kBrandKey, "Brand Index", ""), &brand) && brand == 1 ? 1 : 0;
}

PortChoice LoadPortSettings()
{
    PortChoice choice;
    long port = 0;
    // A number outside -1 to 255 is ignored: "300" leaves the port index at its default 0.
    if (LeadingNumber(ReadText(kPortKey, "Port Number", ""), &port) && port >= -1 && port < 256)
        choice.portIndex = static_cast<int>(port);
    choice.irdaDeviceName = ReadText(kPortKey, "IrDA Device Name", "");
    return choice;
}

bool SavePortSettings(const PortChoice& choice)
{
    os::RegistryStore store = os::UserRegistry();
    // The name is written only after the number succeeded, so false can also mean that just the
    // number was stored.
    return store.SetValue(kPortKey, "Port Number", os::RegValue::Text(std::to_string(choice.portIndex))) &&
           store.SetValue(kPortKey, "IrDA Device Name", os::RegValue::Text(choice.irdaDeviceName));
}

std::string HelpFile() { return ReadText(kHelpKey, "Help File", "trelvun.hlp"); }

}  // namespace zuvex
