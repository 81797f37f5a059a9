#include "nerabell/ui/devicesettings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "nerabell/core/baud.h"
#include "nerabell/core/bstrformat.h"
#include "nerabell/core/server.h"
#include "nerabell/core/settingsword.h"
#include "platform/com/ptr.h"

namespace nerabell {

namespace {

namespace s = settings;

struct Choice {
    uint32_t bit;
    const char* text;
};

// Each group in the order its default is chosen when the stored text names none.
constexpr Choice kParity[] = {{s::kParityNone, "NONE"}, {s::kParityEven, "EVEN"}, {s::kParityOdd, "ODD"}};
constexpr Choice kDataBits[] = {{s::kDataBits8, "8"}, {s::kDataBits7, "7"}};
constexpr Choice kStopBits[] = {{s::kStopBits1, "1"}, {s::kStopBits2, "2"}};
constexpr Choice kLink[] = {{s::kLinkSerial, "COM"}, {s::kLinkIrda, "IrDA"}};

template <size_t N>
std::string TextOf(const Choice (&group)[N], uint32_t word)
{
    for (const auto& c : group)
        if (word & c.bit)
            return c.text;
    return {};
}

// One pass over the group: the same search as two loops (the named choice,
// else the first allowed), which GCC 12.2 at -O2 compiles wrongly for a group
// of two, giving 0 where the second choice is the first allowed.
template <size_t N>
uint32_t BitOf(const Choice (&group)[N], const std::string& text, uint32_t capability)
{
    uint32_t allowed = 0;
    for (const auto& c : group) {
        if (text == c.text)
            return c.bit;
        if (allowed == 0 && (capability & c.bit))
            allowed = c.bit;
    }
    return allowed;
}

// The device's key; a backslash in a display name would make a subkey.
std::string DeviceKey(IDeviceInfo* device)
{
    com::Bstr name;
    if (!device || FAILED(device->GetName(name.Out())) || !name.Get())
        return {};
    std::string text = name.Utf8();
    if (text.empty())
        return {};
    std::replace(text.begin(), text.end(), '\\', '_');
    return std::string(kSettingsKey) + "\\" + text;
}

std::string LinkName(uint32_t word, uint32_t baud)
{
    if (word & s::kLinkIrda)
        return "IrDA";
    if (word & s::kLinkSerial)
        return std::to_string(baud);
    return "Other";
}

// The value's text as a 255-byte buffer holds it.
std::string ReadText(const os::RegistryStore& store, const std::string& key, const char* name, size_t limit = 254)
{
    auto value = store.GetValue(key, name);
    if (!value || value->type != os::RegType::String)
        return {};
    std::string text = value->data.substr(0, value->data.find('\0'));
    return text.substr(0, limit);
}

// The infrared device name: at most 21 bytes, cut between characters. Bytes
// that are not UTF-8 are read as U+FFFD first, so that what is cut is what a
// save writes back and the name stays the same from one save to the next.
std::u16string IrdaName(const std::string& stored)
{
    constexpr size_t kLimit = 21;
    std::string text = com::WideToUtf8(com::Utf8ToWide(stored));
    if (text.size() > kLimit) {
        size_t cut = kLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return com::Utf8ToWide(text);
}

double ReadFigure(const os::RegistryStore& store, const std::string& key, const char* name)
{
    std::string text = ReadText(store, key, name);
    double value = -1.0;
    const char* begin = text.data();
    while (begin < text.data() + text.size() && *begin == ' ')
        ++begin;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    return ec == std::errc() && begin != end ? value : -1.0;
}

std::string FigureText(double value)
{
    com::Bstr text;
    BstrFormat(text.Out(), u"%0.10lf", value);
    return text.Utf8();
}

}  // namespace

void LoadDeviceSettings(IDeviceInfo* device, LearnedFigures& figures, uint32_t& rememberedBaud,
                        os::RegistryStore store)
{
    const std::string key = DeviceKey(device);
    if (key.empty())
        return;
    int32_t capability = 0;
    if (FAILED(device->GetCommCapabilities(&capability)))
        capability = 0;
    const auto caps = static_cast<uint32_t>(capability);
    store.CreateKey(key);

    std::string portText = ReadText(store, key, "Port");
    int32_t port = 1;
    if (!portText.empty()) {
        port = 0;
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    }
    uint32_t word = 0;
    BaudTextToBits(word, caps, ReadText(store, key, "Baud"));
    word |= BitOf(kParity, ReadText(store, key, "Parity"), caps);
    word |= BitOf(kDataBits, ReadText(store, key, "DataBit"), caps);
    word |= BitOf(kStopBits, ReadText(store, key, "StopBit"), caps);
    word |= BitOf(kLink, ReadText(store, key, "DeviceUsed"), caps);
    const std::u16string irda = IrdaName(ReadText(store, key, "IrDADevice"));

    // A word the device refuses leaves its settings as they were.
    device->SetPort(port & 0xFF);
    device->SetCommSettings(static_cast<int32_t>(word));
    if (!irda.empty())
        if (auto ir = com::Ptr<IDeviceInfo>::Share(device).Query<IIrDAInfo>(IID_IIrDAInfo))
            ir->SetIrdaDevice(irda.c_str());

    rememberedBaud = 0;
    BaudBitsToNumber(word, rememberedBaud);
    const std::string linkKey = key + "\\" + LinkName(word, rememberedBaud);
    store.CreateKey(linkKey);
    figures.rate = ReadFigure(store, linkKey, "Byte");
    figures.perFile = ReadFigure(store, linkKey, "File");
}

void SaveDeviceSettings(IDeviceInfo* device, LearnedFigures& figures, uint32_t& rememberedBaud,
                        os::RegistryStore store)
{
    const std::string key = DeviceKey(device);
    if (key.empty())
        return;
    int32_t port = 0;
    int32_t settingsWord = 0;
    if (FAILED(device->GetPort(&port)))
        port = 0;
    if (FAILED(device->GetCommSettings(&settingsWord)))
        settingsWord = 0;
    const auto word = static_cast<uint32_t>(settingsWord);

    std::string baudText;
    BaudBitsToText(word, baudText);
    std::string irda;
    if (auto ir = com::Ptr<IDeviceInfo>::Share(device).Query<IIrDAInfo>(IID_IIrDAInfo)) {
        com::Bstr name;
        if (SUCCEEDED(ir->GetIrdaDevice(name.Out())))
            irda = name.Utf8();
    }
    // One save for the key's values: another program sees all or none.
    store.WriteValues(key, {
                               {"Port", os::RegValue::Text(std::to_string(port))},
                               {"Baud", os::RegValue::Text(baudText)},
                               {"DataBit", os::RegValue::Text(TextOf(kDataBits, word))},
                               {"Parity", os::RegValue::Text(TextOf(kParity, word))},
                               {"StopBit", os::RegValue::Text(TextOf(kStopBits, word))},
                               {"DeviceUsed", os::RegValue::Text(TextOf(kLink, word))},
                               {"IrDADevice", os::RegValue::Text(irda)},
                           });
    // The figures belong to the link they were learnt on: the one loaded
    // last, else (nothing loaded yet) the device's own.
    uint32_t baud = rememberedBaud;
    if (baud == 0)
        BaudBitsToNumber(word, baud);
    const std::string linkKey = key + "\\" + LinkName(word, baud);
    store.WriteValues(linkKey, {{"Byte", os::RegValue::Text(FigureText(figures.rate))},
                                {"File", os::RegValue::Text(FigureText(figures.perFile))}});

    LoadDeviceSettings(device, figures, rememberedBaud, store);
}

}  // namespace nerabell
