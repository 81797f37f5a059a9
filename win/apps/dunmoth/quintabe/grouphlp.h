#pragma once
// The log-group store: named receiver configurations (logs, site, position)
// in the program's settings file "TRELVUN.INI".
//
// Section LOGGROUPS lists the groups under keys 1, 2, ... ("1_IS", "2_IS", ...
// in the IS dialect), densely; each group has a section "LOGGROUP:<name>"
// ("LOGGROUP_IS:<name>") with Log01, Log02, ... and the site and position
// keys. An empty value counts as an absent key, and entries are removed by
// writing them empty. Every operation selects the dialect from "ConfigType"
// afresh (once, at its start: all its keys are of one dialect) and reads and
// writes the file directly: nothing is cached between operations.
//
// Names are NUL-terminated texts; LOGGROUPS values are read into 40 bytes,
// so names of up to 39 characters are handled.

#include <optional>
#include <string>
#include <vector>

#include "indep/orlatec/apphlpa.h"
#include "platform/os/profile.h"
#include "platform/os/registry.h"
#include "win/apps/dunmoth/quintabe/dialect.h"
#include "win/apps/dunmoth/quintabe/records.h"

class VQuintabeGroupHelper : public VApplicationHelperAbstract {
public:
    // Over the program's directory server and the user's registry.
    VQuintabeGroupHelper();
    // Over a given directory server (not owned) and registry store.
    VQuintabeGroupHelper(VDirectoryServer* server, os::RegistryStore registry);
    // Over settings held in memory instead of the file "TRELVUN.INI".
    VQuintabeGroupHelper(VDirectoryServer* server, os::RegistryStore registry, os::ProfileStore settings);

    // The full path of "TRELVUN.INI".
    std::string& GetIniFileName(std::string& out) override;

    // The dialect "ConfigType" selects now.
    QuintabeDialect SelectFormats() const;
    // The LOGGROUPS key of the number-th group in the current dialect: "3" or "3_IS".
    std::string GroupKey(int number) const;

    bool HasGroup(const char* name) const;
    // Keys present from 1 upward without a gap.
    int GetGroupCount() const;
    // The value of a LOGGROUPS key (see GroupKey); false when absent or key is null.
    bool GetGroupNameByKey(std::string& name, const char* key) const;
    // Lists a new group; with `clear`, empties an existing group's logs and
    // resets its site and position keys (AutoLogSite kept).
    void AddGroup(const char* name, bool clear);
    // Unlists the name and closes the gap; resets the group's site and
    // position keys even when it was not listed. False when not listed.
    bool DeleteGroup(const char* name);

    // The group's logs whose names the dialect knows, in entry order; empty
    // when the group is not listed or has none.
    LogInfoList ReadLogs(const char* name) const;
    // Lists the group (clearing it when it exists) and writes the logs as
    // Log01, Log02, ...; true when every write succeeded. A log whose index is
    // outside the dialect's table is not written and makes the result false.
    // Callers that save a whole configuration write the logs first: this
    // resets the site and position keys.
    bool WriteLogs(const LogInfoList& logs, const char* name);

    // Creates the six built-in groups of the current dialect that are missing
    // (by name, case ignored); returns 1.
    int EnsureDefaultGroups();

    StaticSiteInfoBlock ReadSiteInfo(const char* name) const;
    void WriteSiteInfo(const char* name, const StaticSiteInfoBlock& site);
    PositionInfoBlock ReadPositionInfo(const char* name) const;
    void WritePositionInfo(const char* name, const PositionInfoBlock& position);

    // The number of log names of the current dialect (12 or 16).
    int LoadLogNameCount() const;

    // One reader and one writer per group key. Readers give the key's
    // leading number (0 without one) or, when the key is absent, its default:
    // 0, except Time 0.01 and PositionStatus 2 for a group named "powerup"
    // (case ignored), SiteName "none", AntennaModel and AntennaNumber "0".
    double GetLatitude(const char* name) const;
    double GetLongitude(const char* name) const;
    double GetHeight(const char* name) const;
    double GetTime(const char* name) const;
    double GetHorizontal(const char* name) const;
    double GetVertical(const char* name) const;
    int GetPositionStatus(const char* name) const;
    bool GetSiteStatus(const char* name) const;
    bool GetAutoLogSite(const char* name) const;
    // The value's first word, at most 32 characters (16 for the antenna texts).
    std::string GetSiteName(const char* name) const;
    std::string GetAntennaModel(const char* name) const;
    double GetAntennaHeight(const char* name) const;
    std::string GetAntennaNumber(const char* name) const;
    int GetMinSats(const char* name) const;
    int GetECutoff(const char* name) const;

    void SetLatitude(const char* name, double value);
    void SetLongitude(const char* name, double value);
    void SetHeight(const char* name, double value);
    void SetTime(const char* name, double value);
    void SetHorizontal(const char* name, double value);
    void SetVertical(const char* name, double value);
    void SetPositionStatus(const char* name, int value);
    void SetSiteStatus(const char* name, bool value);
    void SetAutoLogSite(const char* name, bool value);
    void SetSiteName(const char* name, const char* value);
    void SetAntennaModel(const char* name, const char* value);
    void SetAntennaHeight(const char* name, double value);
    void SetAntennaNumber(const char* name, const char* value);
    void SetMinSats(const char* name, int value);
    void SetCutoff(const char* name, int value);

private:
    class OneDialect;
    // The dialect of the operation in progress, else the one selected now.
    QuintabeDialect Dialect() const;
    std::string IniPath() const;
    // The settings given, else the file (looked up at each use).
    os::ProfileStore Settings() const;
    std::string GroupSection(const char* name) const;
    std::string ReadKey(const std::string& section, const char* key, unsigned size) const;
    bool WriteKey(const std::string& section, const char* key, const std::string& value) const;
    // Several keys in one save (all or none); true for none.
    bool WriteKeys(const std::vector<os::ProfileEntry>& entries) const;
    double ReadNumber(const char* name, const char* key, double absent) const;
    int ReadInt(const char* name, const char* key, int absent) const;
    std::string ReadWord(const char* name, const char* key, const char* absent, size_t limit) const;

    os::RegistryStore registry_;
    std::optional<os::ProfileStore> settings_;
    mutable std::optional<QuintabeDialect> operationDialect_;
};
