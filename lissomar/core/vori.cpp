/*
 * Wraps the current Bluetooth backend in plain functions: an inquiry that fills a fixed-size
 * record, a client socket that can be opened, written, read and closed, and a server that takes
 * one client and receives once. Failures come back as return values, and connecting and server
 * setup also send a text to one error box shared by the whole process. Addresses come in two byte
 * orders: record order in the discovery record and for removal, connect order for connecting. A
 * socket returned by connecting belongs to the caller, who must close it.
 */
#include "lissomar/core/vori.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "lissomar/core/strings.h"
#include "platform/bluetooth/backend.h"
#include "platform/bluetooth/socketio.h"
#include "platform/com/bstr.h"
#include "platform/os/clock.h"

namespace lissomar {

namespace {

// Guards gBox, so that the box can be replaced while another thread is about to show an error.
std::mutex gBoxMutex;
ErrorBox gBox;

constexpr std::chrono::seconds kInquiry{10};
// How long a read waits for data to arrive before it reports 0.
constexpr std::chrono::seconds kReadWait{1};

// The position of a name is its identifier: ShortIdOfRow computes the number from the row, so
// inserting or moving a name changes what the following rows stand for.
constexpr const char* kServiceNames[] = {
    "ServiceDiscoveryServerServiceClassID_UUID", "BrowseGroupDescriptorServiceClassID_UUID",
    "PublicBrowseGroupServiceClass_UUID", "SerialPortServiceClass_UUID", "LANAccessUsingPPPServiceClass_UUID",
    "DialupNetworkingServiceClass_UUID", "IrMCSyncServiceClass_UUID", "OBEXObjectPushServiceClass_UUID",
    "OBEXFileTransferServiceClass_UUID", "IrMCSyncCommandServiceClass_UUID", "HeadsetServiceClass_UUID",
    "CordlessTelephonyServiceClass_UUID", "AudioSourceServiceClass_UUID", "AudioSinkServiceClass_UUID",
    "AVRemoteControlTargetServiceClass_UUID", "AdvancedAudioDistributionServiceClass_UUID",
    "AVRemoteControlServiceClass_UUID", "VideoConferencingServiceClass_UUID", "IntercomServiceClass_UUID",
    "FaxServiceClass_UUID", "HeadsetAudioGatewayServiceClass_UUID", "WAPServiceClass_UUID",
    "WAPClientServiceClass_UUID", "PANUServiceClass_UUID", "NAPServiceClass_UUID", "GNServiceClass_UUID",
    "DirectPrintingServiceClass_UUID", "ReferencePrintingServiceClass_UUID", "ImagingServiceClass_UUID",
    "ImagingResponderServiceClass_UUID", "ImagingAutomaticArchiveServiceClass_UUID",
    "ImagingReferenceObjectsServiceClass_UUID", "HandsfreeServiceClass_UUID",
    "HandsfreeAudioGatewayServiceClass_UUID", "DirectPrintingReferenceObjectsServiceClass_UUID",
    "ReflectedUIServiceClass_UUID", "BasicPringingServiceClass_UUID", "PrintingStatusServiceClass_UUID",
    "HumanInterfaceDeviceServiceClass_UUID", "HardcopyCableReplacementServiceClass_UUID",
    "HCRPrintServiceClass_UUID", "HCRScanServiceClass_UUID", "CommonISDNAccessServiceClass_UUID",
    "VideoConferencingGWServiceClass_UUID", "UDIMTServiceClass_UUID", "UDITAServiceClass_UUID",
    "AudioVideoServiceClass_UUID", "PnPInformationServiceClass_UUID", "GenericNetworkingServiceClass_UUID",
    "GenericFileTransferServiceClass_UUID", "GenericAudioServiceClass_UUID", "GenericTelephonyServiceClass_UUID",
};
// The rows form three runs of 3, 44 and 5. A row added to the table needs a matching change in
// ShortIdOfRow.
static_assert(std::size(kServiceNames) == 52);

// The table's short identifiers: 0x1000-0x1002, 0x1101-0x112C, 0x1200-0x1204.
uint16_t ShortIdOfRow(size_t row) {
    // Row 8 gives 0x1101 + 5 = 0x1106, the OBEX file transfer. Row 46 is the last of the middle
    // run with 0x112C, and row 47 starts the last run at 0x1200.
    if (row < 3)
        return static_cast<uint16_t>(0x1000 + row);
    if (row < 3 + 44)
        return static_cast<uint16_t>(0x1101 + (row - 3));
    return static_cast<uint16_t>(0x1200 + (row - 47));
}

constexpr uint16_t kObexFileTransfer = 0x1106;
constexpr size_t kServerReceive = 2000;

const char* ServerBoxText(bluetooth::ServerStep step) {
    switch (step) {
        case bluetooth::ServerStep::Socket: return "Failed to get bluetooth socket!";
        case bluetooth::ServerStep::Bind: return "bind error:";
        case bluetooth::ServerStep::Listen: return "listen error:";
        case bluetooth::ServerStep::Name: return "getsockname failed:";
        case bluetooth::ServerStep::Register: return "WSASetService error:";
    }
    // A step outside the five cases leaves the switch and gets this general text.
    return "VORI_BluetoothServer Error:";
}

std::string Utf8Field(const char16_t* field, size_t capacity) { return com::WideToUtf8(FieldText(field, capacity)); }

}  // namespace

void SetErrorBox(ErrorBox box) {
    std::lock_guard lock(gBoxMutex);
    gBox = std::move(box);
}

void ShowBluetoothError(void* owner, const std::string& prefix, const std::string& detail) {
    ErrorBox box;
    {
        // The box is copied under the lock and called after it is released. The mutex is not
        // recursive, so a box that sets another box or reports a further error would otherwise
        // lock up.
        std::lock_guard lock(gBoxMutex);
        box = gBox;
    }
    const std::string text = prefix + " " + detail + "\n";
    if (box)
        box(owner, text);
    else
        std::fprintf(stderr, "%s: %s", Text(kTextError).c_str(), text.c_str());
}

int DeviceDiscovery(void* owner, BtDiscoveryRecord* record, int flags, std::string* reason,
                    transport::WaitContext* waits) {
    // A missing record gives the same 1 as a failed discovery, but leaves `reason` untouched.
    if (!record)
        return 1;
    // Clearing comes before the inquiry, so a failed discovery leaves a record with a count of 0.
    // The service counts of devices skipped further down also rely on it.
    std::memset(record, 0, sizeof *record);
    bluetooth::DiscoveryOptions options;
    options.inquiry = kInquiry;
    options.waits = waits;
    bluetooth::DiscoveryResult found = bluetooth::CurrentBackend().Discover(options);
    if (found.outcome != bluetooth::DiscoveryResult::Outcome::Listed) {
        // The error box is the caller's; a caller that cannot show the
        // reason leaves it on standard error for whoever looks.
        if (reason)
            *reason = found.error;
        else
            std::fprintf(stderr, "Discovery Error: %s\n", found.error.c_str());
        (void)owner;
        return 1;
    }
    std::memcpy(record->localAddress, found.adapter.address.record.data(), 6);
    // Only the low byte of the flags counts: 0 and 0x100 both ask for the services and the printed
    // trace, while 1 leaves both out.
    const bool services = (flags & 0xFF) == 0;
    // The trace names the radio before the devices it remembers.
    if (services)
        std::printf("Radio: %s\n", found.adapter.name.c_str());
    int count = 0;
    for (const auto& device : found.devices) {
        if (count == kMaxDiscovered)
            break;  // the record holds 100 devices
        BtDeviceEntry& e = record->devices[count++];
        CopyText(e.name, std::size(e.name), com::Utf8ToWide(device.name));
        std::memcpy(e.address, device.address.record.data(), 6);
        if (!services || !device.paired)
            continue;
        std::printf("Device: %s\n", device.name.c_str());
        int n = 0;
        for (const auto& uuid : device.uuids) {
            auto guid = bluetooth::GuidFromUuidText(uuid);
            // An identifier that cannot be converted takes no slot, and an entry holds ten. Of
            // twelve identifiers with one unreadable, the first ten readable ones are stored and
            // the last is dropped.
            if (!guid || n == 10)
                continue;
            std::memcpy(e.services[n++], guid->data(), 16);
        }
        e.serviceCount = n;
    }
    if (services)
        std::fflush(stdout);
    record->count = count;
    return 0;
}

// A null address gives -1 without a box; a failed connection gives a negative result after the box
// has shown the reason.
int ConnectToBluetoothDevice(void* owner, const uint8_t* connectOrderAddress) {
    if (!connectOrderAddress)
        return -1;
    std::string error;
    const int s = bluetooth::CurrentBackend().ConnectSerialPort(
        bluetooth::Address::FromConnectOrder(connectOrderAddress), &error);
    if (s < 0)
        ShowBluetoothError(owner, "Failed to connect to device:", error);
    return s;
}

// A bad argument and a failed send both give 0, so the caller cannot tell them apart by the
// result.
int WriteToBTClient(int socket, const char* data, int length) {
    if (socket < 0 || !data || length <= 0)
        return 0;
    const long n = bluetooth::Send(socket, data, static_cast<size_t>(length));
    return n < 0 ? 0 : static_cast<int>(n);
}

// Waits until the socket is readable, then receives once, so the result may be shorter than
// `size`. A timeout, an error and a closed connection all give 0.
int ReadFromBTClient(int socket, char* buffer, int size) {
    if (socket < 0 || !buffer || size <= 0 || !bluetooth::WaitReadable(socket, kReadWait))
        return 0;
    const long n = bluetooth::ReceiveNow(socket, buffer, static_cast<size_t>(size));
    return n < 0 ? 0 : static_cast<int>(n);
}

int CloseBTClient(int socket) {
    // A negative socket is skipped, so a caller may pass one that was never opened. The result of
    // the close is not reported.
    if (socket >= 0)
        ::close(socket);
    return 0;
}

void PrintDevices(const BtDiscoveryRecord* record) {
    if (!record)
        return;
    // The record comes from the caller, so its count is forced into the array's range before it
    // controls the loop.
    const int count = std::clamp(record->count, 0, kMaxDiscovered);
    const uint8_t* l = record->localAddress;
    std::printf("\r\n\r\n***************\r\nPRINT SUMMARY\r\n***************\r\n\r\n");
    std::printf("Devices Found: %d\r\n", count);
    std::printf("Local BT Address: %s\r\n\r\n", bluetooth::Address::FromRecord(l).Text().c_str());
    for (int i = 0; i < count; ++i) {
        const BtDeviceEntry& e = record->devices[i];
        std::printf("Device #%d\r\n", i);
        std::printf("Name: %s\r\n", Utf8Field(e.name, std::size(e.name)).c_str());
        std::printf("Address: %s\r\n", bluetooth::Address::FromRecord(e.address).Text().c_str());
        const int services = std::clamp(e.serviceCount, 0, 10);
        for (int j = 0; j < services; ++j) {
            char16_t name[200];
            // The name is emptied before the lookup, so a service that is not in the table prints
            // as an empty text instead of uninitialised characters.
            GetServiceString(e.services[j], name);
            std::printf("Service # %d: %s\r\n", j, Utf8Field(name, std::size(name)).c_str());
        }
    }
    std::fflush(stdout);
}

void RemoveDeviceFromCache(const uint8_t* recordOrderAddress) {
    if (!recordOrderAddress)
        return;
    std::string error;
    // The pause holds the calling thread for a second, and only after a successful removal.
    if (bluetooth::CurrentBackend().Forget(bluetooth::Address::FromRecord(recordOrderAddress), &error))
        os::CurrentClock().SleepFor(std::chrono::milliseconds(1000));
}

// `out` must have room for 200 characters: the copy is bounded by that number, as the function
// cannot know the size of the caller's array.
void GetServiceString(const uint8_t* guid, char16_t* out) {
    if (!out)
        return;
    out[0] = 0;
    if (!guid)
        return;
    for (size_t row = 0; row < std::size(kServiceNames); ++row) {
        // All 16 bytes must match, so a service with its own full-length identifier finds no row
        // even if part of it equals a short one.
        if (std::memcmp(bluetooth::GuidFromShortUuid(ShortIdOfRow(row)).data(), guid, 16) == 0) {
            CopyText(out, 200, com::Utf8ToWide(kServiceNames[row]));
            return;
        }
    }
}

int BluetoothServer(void* owner) {
    bluetooth::ServerFailure failure;
    // The server object holds the listener until this function returns, on whichever path.
    std::unique_ptr<bluetooth::Server> server =
        bluetooth::CurrentBackend().OpenServer({kObexFileTransfer, "My Service", "My comment"}, &failure);
    if (!server) {
        ShowBluetoothError(owner, ServerBoxText(failure.step), failure.detail);
        return 1;  // the box's OK
    }
    std::string error;
    const int client = server->Accept(&error);
    // A failed accept gives -1 without a box; only a failed setup step shows one.
    if (client < 0)
        return -1;
    char buffer[kServerReceive];
    long n;
    // A signal can interrupt the blocking receive before any data arrives; that is no error, so
    // the call is repeated.
    do
        n = ::recv(client, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    // The client and the listener end here: nothing could use them after.
    ::close(client);
    return n < 0 ? -1 : static_cast<int>(n);
}

}  // namespace lissomar
