#include "nerabell/objects/texts.h"

#include <iterator>

namespace nerabell {

namespace {

// Sorted by number.
constexpr os::StringEntry kTexts[] = {
    {115, "KORBII/KORE Total Station"},
    {117, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|"},
    {1003, "Warning"},
    {2599, "Unknown Error"},
    {3002, "Error opening port."},
    {3009, "Transfer aborted."},
    {3075, "Error receiving buffer"},
    {3080, "Error getting response"},
    {3081, "Comms data error"},
    {3126, "VANDREL Memory"},
    {3128, "VMX Files (*.vmx)|*.vmx|LIB Files (*.lib)|*.lib|All Files (*.*)|*.*|"},
    {4100, "All Files (*.*)|*.*|"},
    {4132, "HLQ22-2300"},
    {4134, "HLQ22-2300 Files (*.hlq)|*.hlq|All Files (*.*)|*.*|"},
    {4167, "KOR6F"},
    {4168, "KOR5F/5W"},
    {4170, "KOR Files (*.kzr)|*.kzr|All Files (*.*)|*.*|"},
    {4217, "&Cancel"},
    {4502, "Corvale"},
    {4503, "Corvale Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4508, "HalvorJ"},
    {4509, "HalvorJ Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4510, "HalvorK Series"},
    {4511, "HalvorK Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4512, "ZEZ3-AV"},
    {4513, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4514, "ZID4-AR"},
    {4515, "VavUzod Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4516, "Corvale Q"},
    {4517, "Corvale Q Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
    {4526, "Pellion Receiver"},
    {4527, "Pellion Receiver Files (*.plq)|*.plq|All Files (*.*)|*.*|"},
    {4528, "Pellion Controller"},
    {4529, "Pellion Controller (*.sta, *.kin)|*.sta;*.kin;*.stx;*.kix|All Files (*.*)|*.*|"},
    {4717, "Devices"},
    {5007, "Overwrite %s?"},
    {5012, "Cannot create %s"},
    {5014, "Confirm File Replace"},
    {5032, "HalvorE Series"},
    {5033, "HalvorE Series Files (*.pdc)|*.pdc|All Files (*.*)|*.*|"},
};

const os::ResourceModule kModule{"Nerabell objects", std::span<const os::StringEntry>(std::begin(kTexts), std::end(kTexts))};

}  // namespace

const os::ResourceModule& ObjectsModule() { return kModule; }

std::string LoadText(uint32_t id) {
    const char* text = kModule.FindString(id);
    return text ? std::string(text) : std::string();
}

BSTR LoadBstr(uint32_t id) { return com::AllocBstrUtf8(LoadText(id)); }

}  // namespace nerabell
