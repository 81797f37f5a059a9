#pragma once
// The conversation with one GNSS receiver over a PC serial port, in the
// receiver's command dialect (plain or IS, chosen by the registry value
// "ConfigType" at the moment each operation runs): baud search and speed
// switch, listing, deleting, factory reset and disconnect, configuration
// transfer and schedule transfer. Headless: everything the user sees or
// answers goes through a ReceiverSessionSink.
//
// One thread. Waits pump the sink's Idle; the busy flag refuses re-entry
// from inside those waits.

#include <functional>
#include <string>
#include <vector>

#include "win/apps/dunmoth/quintabe/session/sessionsink.h"

struct PortObject;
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
    using SettingsSource = std::function<ReceiverSerialSettings()>;

    ReceiverSession(ReceiverSessionSink& sink, SettingsSource settings);
    ~ReceiverSession();  // closes the port without talking to the receiver
    ReceiverSession(const ReceiverSession&) = delete;
    ReceiverSession& operator=(const ReceiverSession&) = delete;

    void SetTiming(const ReceiverSessionTiming& timing) { timing_ = timing; }
    // The local folder (where a received schedule is saved).
    void SetLocalFolder(const std::string& folder) { localFolder_ = folder; }

    // The Connect/Disconnect button.
    void CmConnect();
    // The receiver pane's Delete (of the item with this text), Del All and
    // Reset buttons.
    void CmDeleteOnReceiver(const std::string& item);
    void CmDeleteAllOnReceiver();
    void CmResetReceiver();

    bool Connected() const { return connected_; }
    bool Busy() const { return busy_; }
    long FoundBaud() const { return foundBaud_; }
    PortObject* Port() const { return port_; }
    const std::vector<ReceiverItem>& ReceiverItems() const { return items_; }
    bool ReceiverHolds(const std::string& text) const;

    // Whether the receiver type in the registry uses the IS dialect.
    static bool IsDialect();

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

    // Port helpers.
    void OpenPort(long baud);
    void ClosePort();
    bool Send(const std::string& command, int timeoutMs);
    std::string ReadLine(unsigned size, int timeoutMs, bool* ok = nullptr);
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

    PortObject* port_ = nullptr;
    bool connected_ = false;
    bool busy_ = false;
    int searchPosition_ = -1;
    long foundBaud_ = -1;
    std::vector<ReceiverItem> items_;
};
