#pragma once
// The model of the receivers that take binary commands over a serial cable
// (Corvale Q, HalvorJ, HalvorK, HalvorE, ZID4-AR and two unlisted rows). It
// keeps its link itself: the connection search (breaks and status probes at
// 9600 baud, then the switch of the receiver's port to the stored settings),
// the text handshake, and the command exchange with three tries and a
// liveness probe. The file side (listing, upload, deletions) is here too;
// the download is the file object's (object.h).

#include <cstdint>
#include <string>

#include "nerabell/corvaleq/message.h"
#include "nerabell/objects/devices.h"
#include "nerabell/objects/modeltable.h"
#include "nerabell/port/portwrapper.h"
#include "platform/transport/transport.h"

namespace nerabell::corvaleq {

// The receiver's answer to the handshake: CR LF "<OK" CR LF "[" and a port
// prompt it is known to give ("COM", "USB" or "XCOM"); whatever comes
// before it (logs still on their way) is passed over, up to a bound. Each
// byte is waited for `wait`.
enum class HandshakeAnswer { Ok, UnknownPrompt, Missing, Cancelled };
HandshakeAnswer ReadHandshakeAnswer(transport::ByteTransport& link, transport::WaitContext& waits,
                                    transport::Millis wait);

// The 8.3 name a PC file gets on the receiver: up to 8 characters before
// the first dot, the dot, up to 3 after it ("README" becomes "README.").
std::string ReceiverName(const std::string& pcName);
// The text of string `id`, with `arg` in place of its "%s".
com::Bstr Text(int32_t id, const std::string& arg = {});

class CorvaleQDevice : public OldDevices {
public:
    // Rows not in the model table (the Tavarin receivers).
    static const ModelRow kTavarin61Q;
    static const ModelRow kTavarin62;

    explicit CorvaleQDevice(const ModelRow& row);
    ~CorvaleQDevice() override;

    // The link's waits; tests shorten the real-time ones.
    struct Timings {
        int32_t readTimeoutMs = 2000;  // per byte
        int32_t breakMs = 250;
    };
    void SetTimings(const Timings& timings) { timings_ = timings; }

    HRESULT Initialize(os::HWND owner, LPCOLESTR parentPath) override;
    HRESULT Terminate() override;
    HRESULT GetFlags(int32_t* flags) override;
    HRESULT GetCommCapabilities(int32_t* capabilities) override;
    HRESULT Connect() override;
    HRESULT Disconnect() override;
    HRESULT BeginEnum() override;
    HRESULT CopyEx(ISystemInfo* source, IProgress* progress) override;
    HRESULT DeleteChildren(ISystemInfo** children, int32_t count) override;
    HRESULT DeleteAll() override;
    HRESULT CreateFileObject(const DeviceFileEntry& entry, NodeList* list) override;

    // The command link. Exchange sends a built command and waits for its OK
    // response: S_OK, E_FAIL, E_ABORT (three tries failed; the user was told)
    // or the connection's failure.
    HRESULT Exchange(CorvaleQMessage& message, int depth);
    HRESULT ProbeReceiver(int depth, RxStatus* status);
    HRESULT ReadMessageFromPort(CorvaleQMessage* message);

    HRESULT RequestDirectory();
    HRESULT QueryStatus(RxStatus* status);
    // The receiver's VERSION log as it came: header and message, no CRC.
    HRESULT QueryVersion(std::string* log);
    // The log of the dump, by the row's file-transfer flag.
    uint16_t DumpLog() const { return row_.variant == 1 ? kFileTransfer : kFileDump; }
    HRESULT RequestDump();
    HRESULT SetDumpMode(uint32_t phase);
    HRESULT SelectFile(const char* name);
    HRESULT PrepareFile(const char* name);
    HRESULT RenameFile(const char* from, const char* to);
    HRESULT DeleteFile(const char* name);  // null: every file
    HRESULT WriteFile(const char* name, const uint8_t* data, uint32_t n);
    // Whether `name` is on the receiver (names compared exactly).
    HRESULT FindFile(const std::string& name);

    const ModelRow& Row() const { return row_; }
    uint8_t LastReplyPort() const { return lastReplyPort_; }
    bool Connected() const { return connected_; }
    // Tells the user in a warning box (text `id`, with `arg` for its %s).
    void Warn(int32_t id, const std::string& arg = {});

private:
    HRESULT OpenPort();
    void ClosePort();
    bool Write(const void* data, size_t n);
    // One byte within the read time-out; a Cancel ends the wait at once.
    bool ReadByte(uint8_t* byte);
    HRESULT ReadReply(const CorvaleQMessage& sent);
    // Asks for the status log and reads it (`status` may be null).
    HRESULT StatusExchange(int depth, RxStatus* status);
    void BreakReceiverPort();
    HRESULT FindReceiver();
    HRESULT MatchReceiverPort();
    HRESULT Handshake();
    // Reads the listing into the children. *abandoned: the status query after
    // an empty entry failed, and the children were left as they were.
    HRESULT ReadListing(bool* abandoned);

    const ModelRow& row_;
    Timings timings_;
    // The waits of the search and the handshake: the owner's messages keep
    // flowing and the cancel flag ends them.
    transport::WaitContext waits_;
    port::PortHandle port_ = nullptr;
    bool connected_ = false;
    bool searching_ = false;
    bool atPowerUpSettings_ = false;  // the search opens the port at 9600
    bool listingIncomplete_ = false;
    bool noFlashDisk_ = false;
    uint8_t lastReplyPort_ = 0;
};

}  // namespace nerabell::corvaleq
