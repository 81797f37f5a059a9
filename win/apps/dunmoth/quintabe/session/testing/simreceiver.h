#pragma once
// A simulated GNSS receiver on a pseudo-terminal, for either command
// dialect. It hears commands only at its own speed (a line sent at another
// speed is noise to it), answers them from its command table, keeps its
// configurations (log groups) and session schedule, switches speed on the
// port command, and refuses what a receiver refuses ("$MSGA,...,CMDFAIL"
// in the plain dialect, "<ERROR" in the IS dialect).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/testing/siminstrument.h"

namespace simrx {

enum class Dialect { Plain, IS };

struct SimLog {
    std::string name;     // as in the dialect's log-name table (IS: in capitals)
    std::string trigger;  // "ONCHANGED", "ONTIME", "ONNEW" or "" (period only)
    double period = 0;
    int port = 1;  // 1 COM1, 2 COM2, 3 FILE, 4 AUX, 5 XCOM2, 6 XCOM3
};

// One port's settings in an IS group ("groupcom set", "groupinterfacemode
// set"); a speed of 0 means none was set.
struct SimPortConfig {
    uint32_t baud = 0;
    std::string parity = "N", handshake = "N";
    int dataBits = 8, stopBits = 1;
    std::string rxMode = "VAVUZOD", txMode = "VAVUZOD";
    bool operator==(const SimPortConfig&) const = default;
};

// What the IS dialect's binary VERSION log ("log versionb", id 37) reports:
// the receiver card (component type 1) and the product (0x3A7A0005).
struct SimVersion {
    bool card = true, product = true;
    std::string cardModel = "G2A", cardVersion = "3.300";
    std::string productModel = "HalvorK RX", productVersion = "2.000";
};

struct SimGroup {
    std::string name;
    std::string antennaNumber, antennaModel, siteName;
    double antennaHeight = 0;
    int cutoff = 0, minSats = 0;
    bool kinematic = false;
    int positionStatus = 0;  // 0 none, 1 fixed, 2 averaged
    double position[3] = {0, 0, 0};
    std::vector<SimLog> logs;
    std::vector<std::string> interfaces;  // IS interface modes, as sent
    // IS: the ports' settings by port word (COM1, COM2, AUX, XCOM2, XCOM3),
    // the station id's format and the id.
    std::map<std::string, SimPortConfig> ports;
    std::string idFormat, stationId;
};

struct SimSession {
    std::string group, start, stop;  // "dmtwrfs0800", "1000"
    bool operator==(const SimSession&) const = default;
};

class SimReceiver : public serial::testing::SimInstrument {
public:
    SimReceiver(Dialect dialect, uint32_t baud);
    // `socket`: the carrier is a socket pair (a Bluetooth connection; the
    // receiver then hears at any speed).
    SimReceiver(Dialect dialect, uint32_t baud, bool socket);
    ~SimReceiver() override;
    SimReceiver(const SimReceiver&) = delete;
    SimReceiver& operator=(const SimReceiver&) = delete;

    uint32_t Baud() const;
    // The handshake the PC side set on its line.
    bool RtsCtsOn() const;
    bool XonXoffOn() const;
    bool Asleep() const;
    bool ScheduleEnabled() const;
    // Command lines heard (at the receiver's speed), in order.
    std::vector<std::string> Commands() const;
    // The PC's speed each time a port command arrived, heard or not.
    std::vector<uint32_t> ProbeSpeeds() const;
    std::vector<SimGroup> Groups() const;
    std::vector<SimSession> Schedule() const;

    void AddGroup(const SimGroup& group);
    void AddSession(const SimSession& session);
    // The next command that begins with `prefix` is refused with `error`.
    void FailNext(const std::string& prefix, int error);
    // IS: what "log versionb" reports.
    void SetVersion(const SimVersion& version);


    // Waits until `count` commands have been heard; false when the bound ran
    // out first.
    bool WaitForCommands(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

    static constexpr size_t kMaxGroups = 20;
    static constexpr size_t kMaxSessions = 35;
    static constexpr size_t kMaxNameLength = 9;

private:
    void Serve() override;
    void Handle(const std::string& line);
    bool HandleCommon(const std::vector<std::string>& t, const std::string& line);
    void HandlePlain(const std::vector<std::string>& t, const std::string& line);
    void HandleIS(const std::vector<std::string>& t, const std::string& line);
    bool GroupSetting(SimGroup* g, const std::string& what, const std::vector<std::string>& args);
    bool AddLog(SimGroup* g, const std::string& log, const std::string& port,
                const std::vector<std::string>& trigger);
    void SendPlainGroups();
    void SendIsGroups();
    void SendPlainSchedule();
    void SendIsSchedule();
    void SendVersion();
    void SendIsPortConfig();
    bool PortSetting(SimGroup* g, const std::string& what, const std::vector<std::string>& args);
    SimGroup* FindGroup(const std::string& name);
    SimGroup* GroupFor(const std::string& name);  // finds or creates; null when full or bad
    bool InSchedule(const std::string& name) const;
    bool AddScheduleEntry(const std::vector<std::string>& t, size_t from);
    void ClearGroups();
    void Ok();
    void Fail(int error, const std::string& text);

    const Dialect dialect_;
    std::string pending_;  // the line being heard (instrument thread only)
    mutable std::condition_variable heard_;
    uint32_t baud_;
    bool asleep_ = false;
    bool enabled_ = false;
    std::vector<std::string> commands_;
    std::vector<uint32_t> probeSpeeds_;
    std::vector<SimGroup> groups_;
    std::vector<SimSession> schedule_;
    std::map<std::string, int> failNext_;
    const bool socket_ = false;
    SimVersion version_;
    std::string currentGroup_;  // IS: set by "currentgroup"; the group logs then show only it
};

}  // namespace simrx
