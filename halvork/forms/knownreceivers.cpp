/*
 * Holds the receiver list in memory, between a stored block and the finds of a Bluetooth
 * discovery. RunDeviceDiscovery fills a record, MergeDiscovery adds its matching devices to the
 * list, and SaveKnownReceivers must follow for them to be stored. Loading, or merging without a
 * rebuild, replaces the list in memory with the stored one, so entries not yet saved are lost.
 */
#include "halvork/forms/knownreceivers.h"

#include <algorithm>
#include <cstring>

#include "lissomar/core/settings.h"
#include "platform/com/bstr.h"
#include "platform/os/library.h"
#include "platform/ui/vcl/form.h"

namespace halvork {

namespace {

using TCreateBluetoothDialog = int (*)(const char16_t*);
using TDeviceDiscovery = int (*)(void*, lissomar::BtDiscoveryRecord*, int);

void Fail(owl::TWindow* owner, const std::string& text) { vcl::ShowMessageDlg(owner, text, vcl::TMsgDlgType::Error); }

}  // namespace

bool KnownReceiverList::LoadKnownReceivers()
{
    list_ = lissomar::Settings(store_).ReadDeviceList();
    return true;
}

bool KnownReceiverList::SaveKnownReceivers() { return lissomar::Settings(store_).WriteDeviceList(list_); }

bool KnownReceiverList::GetBluetoothAddressFromName(const std::string& name, std::array<uint8_t, 6>& address) const
{
    for (const auto& entry : list_.entries)
        if (com::WideToUtf8(entry.name) == name) {
            address = entry.address;
            return true;
        }
    return false;
}

std::string KnownReceiverList::Name(int index) const
{
    // An index outside the list throws std::out_of_range; -1 does too, as the cast turns it into a
    // huge number.
    return com::WideToUtf8(list_.entries.at(static_cast<size_t>(index)).name);
}

void KnownReceiverList::MergeDiscovery(const lissomar::BtDiscoveryRecord& record, bool rebuild)
{
    if (rebuild) {
        list_ = {};
    } else {
        // Reading replaces the whole list, its selected index included, so the index is set aside
        // and put back.
        const int remembered = list_.selected;
        list_ = lissomar::Settings(store_).ReadDeviceList();
        list_.selected = remembered;
    }
    // A count beyond the record's entries cannot be meant.
    const int found = std::clamp(record.count, 0, lissomar::kMaxDiscovered);
    for (int i = 0; i < found; ++i) {
        const lissomar::BtDeviceEntry& device = record.devices[i];
        const std::u16string name = lissomar::FieldText(device.name, std::size(device.name));
        // Case counts: a name with "HV" is passed over. A device listed twice is added once,
        // because AddKnownReceiver skips known addresses.
        if (!name.empty() && name.find(u"Hv") != std::u16string::npos)
            list_.AddKnownReceiver(device);
    }
}

bool RunDeviceDiscovery(owl::TWindow* owner, const std::filesystem::path& folder, lissomar::BtDiscoveryRecord& record)
{
    auto library = os::Library::Load("Lissomar.dll", nullptr, folder);
    if (!library) {
        Fail(owner, "Could not get load Lissomar.dll");
        return false;
    }
    // The function is only looked up, not called: a library without it is turned down before any
    // discovery.
    if (!library->Function<TCreateBluetoothDialog>("CreateBluetoothDialog")) {
        Fail(owner, "Could not get function from Lissomar.dll");
        return false;
    }
    const auto discover = library->Function<TDeviceDiscovery>("VORI_DeviceDiscovery");
    if (!discover) {
        Fail(owner, "Could not get function 'VORI_DeviceDiscovery' from Lissomar.dll");
        return false;
    }
    int result;
    {
        // The block ends the hourglass before an error box can open.
        vcl::TBusyCursor busy;
        std::memset(&record, 0, sizeof record);
        result = discover(nullptr, &record, 0);
    }
    // `discover` points into the library and must not be called after this.
    library.reset();
    if (result != 0) {
        Fail(owner, "There was a problem communicating with the Bluetooth dongle. Please ensure the USB dongle is "
                    "connected.");
        return false;
    }
    return true;
}

}  // namespace halvork
