#pragma once
// The conversation with one GNSS receiver over a PC serial port, in the
// receiver's command dialect (plain or IS, chosen by the registry value
// "ConfigType" at the moment each operation runs): baud search and speed
// switch, listing, deleting, factory reset and disconnect, configuration
// transfer and schedule transfer. Headless: everything the user sees or
// answers goes through a ReceiverSessionSink.
//
// One thread. Waits pump the sink's Idle (this session's, whatever other
// sessions exist); the busy flag refuses re-entry from inside those waits.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/transport/transport.h"
#include "win/apps/dunmoth/quintabe/schedblk.h"
#include "win/apps/dunmoth/quintabe/session/sessionsink.h"
#include "win/comm/portdrv/portdrv.h"

class VQuintabeGroupHelper;
class VUtilityApplicationHelper;

// The serial settings of section COMMUNICATION, read on every connect.
struct ReceiverSerialSettings {
    int pcPort = 0;        // 0 is COM1
    long speed = 9600;     // 9600, 19200 or 38400
    int externalPort = 0;  // the receiver's own port, sent as 1..2
    int parity = 0;        // 0 N, 1 O, 2 E
    int flowControl = 0;   // 0 none, 1 RTS/CTS, 2 XON/XOFF
    int stopBits = 1;
    int dataBits = 8;

    char ParityLetter() const;
    const char* FlowName() const;  // "N", "CTS" or "XON"
};

ReceiverSerialSettings ReadReceiverSerialSettings(VUtilityApplicationHelper& helper);

// The protocol's fixed pauses. Tests shorten them; the dialog keeps these.
struct ReceiverSessionTiming {
    int pauseMs = 1000;  // the 1-second pauses (before reading a port command's answer...)
    int probeReadMs = 500;     // reading the answer to a probe
    int retryPauseMs = 2000;   // before the second search
    int secondPerExtraMs = 1000;  // the schedule upload's wait per extra configuration
};

class ReceiverSession {
public:
    // The port the next connect will search: "COM5 (/dev/ttyUSB0)".
    std::string NextPortLabel() const;
    using SettingsSource = std::function<ReceiverSerialSettings()>;

    ReceiverSession(ReceiverSessionSink& sink, SettingsSource settings);
    ~ReceiverSession();  // closes the port without talking to the receiver
    ReceiverSession(const ReceiverSession&) = delete;
    ReceiverSession& operator=(const ReceiverSession&) = delete;

    void SetTiming(const ReceiverSessionTiming& timing) { timing_ = timing; }
    // The local folder (where a received schedule is saved).
    void SetLocalFolder(const std::string& folder) { localFolder_ = folder; }
    // The log-group store the transfers read and write (not owned); the
    // program's own when none is set.
    void SetGroupStore(VQuintabeGroupHelper* store) { store_ = store; }

    // The Connect/Disconnect button.
    void CmConnect();
    // The receiver pane's Delete (of the item with this text), Del All and
    // Reset buttons.
    void CmDeleteOnReceiver(const std::string& item);
    void CmDeleteAllOnReceiver();
    void CmResetReceiver();

    // Sends the named configuration of the store, asking before it replaces
    // one on the receiver.
    void UploadConfiguration(const std::string& name);
    // Fetches the named configuration into the store; a local one of that
    // name is replaced only once the receiver's record has been read.
    void DownloadConfiguration(const std::string& name);
    // Listing: whether the receiver holds a schedule (adds the
    // "Schedule.sch" item). Otherwise receives the schedule, each session's
    // configuration into the store (asking before replacing a local one),
    // and saves it as "Schedule.sch" in the local folder.
    bool DownloadSchedule(bool listing);
    // Sends a schedule file: clears the receiver's schedule and groups, sends
    // one configuration per distinct set-up, the entries, and enables it. A
    // failure part-way says what the receiver holds.
    bool UploadSchedule(const std::string& path);

    bool Connected() const { return connected_; }
    bool Busy() const { return busy_; }
    long FoundBaud() const { return foundBaud_; }
    PortObject* Port() const { return port_.get(); }
    const std::vector<ReceiverItem>& ReceiverItems() const { return items_; }
    bool ReceiverHolds(const std::string& text) const;

    // The registry value "ConfigType", and whether it selects the IS dialect.
    static int32_t ConfigType();
    static bool IsDialect();

    static constexpr int kSessionSlots = 35;
    static constexpr int kNamesSentSize = 10;

private:
    bool ConnectPlain();
    bool ConnectIS();
    bool Connect(bool is);
    long NextBaudRate(long configured);
    bool CheckPortStatus(bool report);
    void RestorePortSetting();
    void Disconnect();
    bool ListReceiverContents();  // dispatches to ListPlain or ListIS
    bool BeginListing(bool is);
    bool ListPlain();
    bool ListIS();
    // The schedule query in listing mode: adds the "Schedule.sch" item when
    // the receiver holds a schedule; false when the query failed.
    bool ListSchedule(bool is);
    // The schedule query's reply: the records up to the closing one.
    bool QuerySchedule(bool is, std::string* reply);

    // Configuration transfer.
    VQuintabeGroupHelper& Store();
    void ClearNamesSent();
    bool NameToSend(int a, std::string* sent);  // false for the eleventh
    void NoteNameSent(int a, const std::string& sent);
    // Sends a command and reads its reply lines; false when the write failed
    // or the receiver refused.
    bool Command(const std::string& command, int replies, unsigned size);
    bool WriteConfiguration(int a);  // in the dialect of the moment
    void FillBlockFromStore(int a, const std::string& name);
    bool AskReplaceOnReceiverPlain(const std::string& name);
    bool AskReplaceOnReceiverIS(const std::string& name);
    bool ReadConfiguration(int a);  // into block a, then the store
    bool ReadConfigurationPlain(int a);
    bool ReadConfigurationIS(int a);
    bool SaveBlockToStore(int a);

    // Schedule transfer.
    enum class FetchResult { Fetched, Failed, Cancelled };
    struct UploadProgress {
        int configurations = 0, configurationsSent = 0;
        int entries = 0, entriesSent = 0;
    };
    FetchResult FetchSessionConfiguration(int n);
    static int RefusedReceiverType(bool is, int type);  // 0, or the message
    int DistinctSetups(int n) const;
    bool LogsFitDialect(int n, bool is) const;
    bool ClearReceiverGroups(bool is, int n);
    std::string ScheduleEntry(int i) const;
    bool SendScheduleEntry(UploadProgress* progress);
    bool SendScheduleEntryIS(UploadProgress* progress);
    void ReportUploadFailure(const std::string& what, const UploadProgress& progress);

    // Port helpers.
    void OpenPort(long baud);
    void ClosePort();
    bool Send(const std::string& command, int timeoutMs);
    std::string ReadLine(unsigned size, int timeoutMs, bool* ok = nullptr);
    std::string ReadReply(unsigned size, int timeoutMs);  // the dialect's reply lines
    std::string ReadRaw(unsigned size, int timeoutMs);
    void Pause(int ms);
    void Status(const std::string& line) { sink_.AppendStatus(line); }
    void AddItem(const std::string& text, int level, ReceiverItemKind kind);
    void ClearItems();
    std::string Com() const;  // "COM%d" of the PC port

    ReceiverSessionSink& sink_;
    SettingsSource settingsSource_;
    ReceiverSerialSettings settings_;
    ReceiverSessionTiming timing_;
    std::string localFolder_;

    transport::WaitContext waits_;
    std::unique_ptr<PortObject> port_;
    bool connected_ = false;
    bool busy_ = false;
    int searchPosition_ = -1;
    long foundBaud_ = -1;
    bool searchGaveUp_ = false;  // the last baud search heard no receiver at any speed
    std::vector<ReceiverItem> items_;

    // Block 0: a single configuration; 1..35: the sessions of a schedule.
    std::array<ScheduleInformationBlock, kSessionSlots + 1> blocks_;
    std::array<std::string, kNamesSentSize> namesSent_;
    int namesSentCount_ = 0;
    std::array<std::string, kSessionSlots + 1> nameAsSent_;
    VQuintabeGroupHelper* store_ = nullptr;
    std::unique_ptr<VQuintabeGroupHelper> ownStore_;
};
