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
    std::string name;     // as in the dialect's log-name table
    std::string trigger;  // "ONCHANGED", "ONTIME" or "" (period only)
    double period = 0;
    int port = 1;  // 1 COM1, 2 COM2, 3 FILE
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
};

struct SimSession {
    std::string group, start, stop;  // "dmtwrfs0800", "1000"
    bool operator==(const SimSession&) const = default;
};

class SimReceiver : public serial::testing::SimInstrument {
public:
    SimReceiver(Dialect dialect, uint32_t baud);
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
};

}  // namespace simrx
