// An instrument's stored settings of any text: what loading them gives, saved
// and loaded again, is what was loaded (the figures through their ten
// decimals), and a second save stores the same values as the first.
//
// Input: the capability word (four bytes, little-endian), then the stored
// texts of Port, Baud, DataBit, Parity, StopBit, DeviceUsed, IrDADevice and
// the figures Byte and File, one a line.

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "nerabell/core/bstrformat.h"
#include "nerabell/ui/devicesettings.h"
#include "nerabell/ui/tests/fakes.h"
#include "testsupport/fuzzinput.h"

namespace {

const std::string kKey = "Software\\TRAVEK\\Nerabell v3\\Model X";

struct Loaded {
    int32_t port;
    uint32_t settings;
    std::string irdaName;
    std::string rate, perFile;
    uint32_t baud;
    bool operator==(const Loaded&) const = default;
};

// A figure as it is stored: ten decimals.
std::string Figure(double value)
{
    com::Bstr text;
    nerabell::BstrFormat(text.Out(), u"%0.10lf", value);
    return text.Utf8();
}

Loaded State(const fakes::Device& device, const nerabell::LearnedFigures& figures, uint32_t baud)
{
    return {device.port, device.settings, device.irdaName, Figure(figures.rate), Figure(figures.perFile), baud};
}

std::string Values(const os::RegistryStore& store)
{
    std::string all;
    for (const std::string& key : {kKey, kKey + "\\IrDA", kKey + "\\Other"})
        for (const std::string& name : store.ValueNames(key))
            all += key + "|" + name + "=" + store.GetValue(key, name)->data + "\n";
    for (const std::string& sub : store.SubKeyNames(kKey))
        for (const std::string& name : store.ValueNames(kKey + "\\" + sub))
            all += sub + "|" + name + "=" + store.GetValue(kKey + "\\" + sub, name)->data + "\n";
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t capability = 0;
    std::memcpy(&capability, data, 4);
    std::vector<std::string> texts;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    for (size_t at = 0; at <= rest.size() && texts.size() < 9;) {
        const size_t end = std::min(rest.find('\n', at), rest.size());
        texts.emplace_back(rest.substr(at, end - at));
        at = end + 1;
    }
    texts.resize(9);

    auto store = os::RegistryStore::InMemory("");
    const char* names[] = {"Port", "Baud", "DataBit", "Parity", "StopBit", "DeviceUsed", "IrDADevice"};
    os::RegistryStore::ValueChanges stored;
    for (size_t i = 0; i < 7; ++i)
        stored.emplace_back(names[i], os::RegValue::Text(texts[i]));
    store.WriteValues(kKey, stored);
    // The figures under every link the settings might name.
    for (const std::string& link : {std::string("IrDA"), std::string("Other"), texts[1]}) {
        if (link.find('\\') != std::string::npos || link.empty())
            continue;
        store.WriteValues(kKey + "\\" + link,
                          {{"Byte", os::RegValue::Text(texts[7])}, {"File", os::RegValue::Text(texts[8])}});
    }

    fakes::Device device;
    device.name = "Model X";
    device.irda = true;
    device.capability = capability;
    nerabell::LearnedFigures figures;
    uint32_t baud = 0;
    nerabell::LoadDeviceSettings(&device, figures, baud, store);
    const Loaded first = State(device, figures, baud);

    nerabell::SaveDeviceSettings(&device, figures, baud, store);
    const Loaded second = State(device, figures, baud);
    FUZZ_CHECK(second == first);
    const std::string saved = Values(store);
    nerabell::SaveDeviceSettings(&device, figures, baud, store);
    FUZZ_CHECK(State(device, figures, baud) == first);
    FUZZ_CHECK(Values(store) == saved);
    return 0;
}
