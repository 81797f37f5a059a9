#pragma once
// The byte pipe to one receiver: a serial port, or an RFCOMM connection
// that the Bluetooth library ("Lissomar.dll") opens; a read buffer of fixed
// size with search and copy; the machine's serial port list.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/library.h"
#include "platform/transport/fdtransport.h"
#include "platform/transport/rfcommtransport.h"
#include "platform/transport/transport.h"

namespace halvork {

inline constexpr int kReadBufferSize = 10000;
// The Bluetooth library's exports the port binds, in binding order.
inline constexpr std::array<const char*, 10> kBluetoothExports = {
    "CreateBluetoothDialog", "VORI_DeviceDiscovery",  "VORI_ConnectToBluetoothDevice", "VORI_CloseBTClient",
    "VORI_ReadFromBTClient", "VORI_WriteToBTClient",  "VORI_BluetoothServer",          "VORI_PrintDevices",
    "VORI_RemoveDeviceFromCache", "VORI_GetServiceString"};

class CComPort {
public:
    // Binds the Bluetooth library from `libraryFolder` (the program's folder
    // when empty); a missing library or export is a message box, and the
    // port still works over serial lines.
    explicit CComPort(transport::WaitContext& waits, std::filesystem::path libraryFolder = {});
    virtual ~CComPort();
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    // The serial ports of the machine as the port list labels them
    // ("COM3 (/dev/ttyUSB0)"; Open takes them), listed anew each call.
    int GetPortCount();
    bool GetComPortName(std::string* name, int index);
    int EnumeratePorts(std::vector<std::string>* names) const;

    bool Open(const std::string& portName, int baud);
    // `address` in the caller's (record) order.
    bool OpenBluetooth(const uint8_t address[6]);
    // For tests and fuzzing: a serial-mode port over a link of the caller's.
    void OpenOver(std::unique_ptr<transport::ByteTransport> link);
    void Close();
    bool IsOpen() const;
    bool BluetoothMode() const { return bluetooth_; }

    // The bytes written (0 on failure or a short write).
    int Write(const void* bytes, int count);
    // Appends what has arrived; the number of bytes appended.
    int UpdateReadBuffer();
    int Read(void* destination, int maximum, int start, bool remove);
    int Find(int start, const void* pattern, int length) const;
    void Flush();

    // 1 when all ten exports are bound, else 0.
    int BindBluetoothLibrary();
    bool BluetoothBound() const { return library_ != nullptr; }

    int FillCount() const { return fill_; }
    const uint8_t* Buffer() const { return buffer_.data(); }
    int BaudRate() const { return baud_; }
    transport::WaitContext& Waits() { return waits_; }
    // A pause on the session's clock.
    void Pause(int ms);

private:
    using ConnectFn = int (*)(void*, const uint8_t*);
    using CloseFn = int (*)(int);

    bool ReadRaw(int* got);

    transport::WaitContext& waits_;
    std::filesystem::path libraryFolder_;
    std::unique_ptr<os::Library> library_;
    std::array<void*, kBluetoothExports.size()> entries_{};
    std::unique_ptr<transport::ByteTransport> serial_;
    std::unique_ptr<transport::RfcommTransport> rfcomm_;
    int socket_ = 0;
    bool bluetooth_ = false;
    bool replyPending_ = false;
    uint8_t address_[6] = {};
    std::vector<std::string> ports_;
    int baud_ = 0;
    std::array<uint8_t, kReadBufferSize> buffer_{};
    int fill_ = 0;
};

}  // namespace halvork
