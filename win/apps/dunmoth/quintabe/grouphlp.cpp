/*
 * Turns group numbers and names into the section and key texts of a settings store, and moves
 * logs, site data and position data between those texts and records. Operations that touch several
 * keys open a OneDialect first; it fixes the dialect in operationDialect_, from which GroupKey and
 * GroupSection build their names, and nested operations reuse it. Values come in through ReadKey,
 * which cuts them to a size, and go out through WriteKey singly or WriteKeys as a batch. The
 * numbered lists of groups and logs both end at the first empty key, so writers must keep them
 * dense.
 */
#include "win/apps/dunmoth/quintabe/grouphlp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "classlib/base/numparse.h"
#include "indep/except/pointer.h"
#include "indep/strutil/numtext.h"
#include "platform/os/profile.h"
#include "platform/os/textcase.h"

namespace {

constexpr const char* kListSection = "LOGGROUPS";
// These sizes include a terminating NUL, so ReadKey returns at most 39, 24 and 255 characters for
// the three of them.
constexpr unsigned kNameBuffer = 40;   // LOGGROUPS values
constexpr unsigned kValueBuffer = 25;  // site and position keys
constexpr unsigned kLogBuffer = 256;   // Log entries
constexpr size_t kLogNameLimit = 11;   // longer names match no table name

struct KeyValue {
    const char* key;
    const char* value;
};

// What AddGroup(clear) writes after emptying the logs.
constexpr KeyValue kClearedKeys[] = {
    {"Latitude", "0"},  {"Longitude", "0"},    {"Height", "0"},        {"Time", "0"},
    {"Horizontal", "0"}, {"Vertical", "0"},    {"SiteName", "0"},      {"AntennaModel", "0"},
    {"AntennaHeight", "0"}, {"AntennaNumber", "0"}, {"MinSats", "4"}, {"ECutoff", "0"},
    {"SiteStatus", "0"}, {"PositionStatus", "0"}, {"RadioPower", "0"},
};

// What DeleteGroup writes into the group's section.
constexpr KeyValue kDeletedKeys[] = {
    {"SiteStatus", "0"}, {"PositionStatus", "0"}, {"Latitude", "0"},     {"Longitude", "0"},
    {"Height", "0"},     {"Time", "0"},           {"Horizontal", "0"},   {"Vertical", "0"},
    {"SiteName", "0"},   {"AntennaModel", "0"},   {"AntennaHeight", "0"}, {"AntennaNumber", "0"},
    {"MinSats", "4"},    {"ECutoff", "0"},
};

// A group that EnsureDefaultGroups can create, with the three site and position values that differ
// between groups; its other keys get the same values for each group. The spans point at the static
// arrays below, so those arrays must keep static storage.
struct BuiltInGroup {
    const char* name;
    const char* time;
    const char* autoLogSite;
    const char* positionStatus;
    std::span<const char* const> plainLogs;
    std::span<const char* const> isLogs;
};

constexpr const char* kPowerupPlain[] = {"RGED 3 1 10.0 0.00", "REPB 3 0 0.00 0.00", "RASB 3 0 0.00 0.00",
                                         "RTCAOBS 2 1 1.0 0.00", "RTCAREF 2 1 10.0 0.00"};
constexpr const char* kPowerupIs[] = {"RANGECMPB 3 1 10.0 0.00", "ALMANACB 3 0 0.00 0.00",
                                      "RAWEPHEMB 3 0 0.00 0.00", "RTCAOBS 2 1 1.0 0.00",
                                      "RTCAREF 2 1 10.0 0.00",   "IONUTCB 3 0 0.0 0.00"};
constexpr const char* kStaticPlain[] = {"RGED 3 1 10.0 0.00", "REPB 3 0 0.00 0.00", "RASB 3 0 0.00 0.00"};
constexpr const char* kStaticIs[] = {"RANGECMPB 3 1 10.0 0.00", "ALMANACB 3 0 0.00 0.00",
                                     "RAWEPHEMB 3 0 0.00 0.00", "IONUTCB 3 0 0.00 0.00"};
constexpr const char* kRtkBase[] = {"RTCAOBS 2 1 1.0 0.00", "RTCAREF 2 1 10.0 0.00"};
constexpr const char* kCmrBase[] = {"CMROBS 2 1 1.0 0.00", "CMRREF 2 1 10.0 0.00"};
constexpr const char* kRtcm1819[] = {"RTCM1819 2 1 1.0 0.00", "RTCM3 2 1 10.0 0.00"};
constexpr const char* kDgpsBase[] = {"RTCM1 2 1 1.0 0.00"};

// Table order decides numbering: missing groups are appended to the list in this order. The last
// four rows use one log array for both dialects.
const BuiltInGroup kBuiltInGroups[] = {
    {"Powerup", "0.025", "1", "2", kPowerupPlain, kPowerupIs},
    {"Static", "0", "1", "0", kStaticPlain, kStaticIs},
    {"RTK_Base", "0.025", "0", "2", kRtkBase, kRtkBase},
    {"CMR_Base", "0.025", "0", "2", kCmrBase, kCmrBase},
    {"RTCM_1819", "0.025", "0", "2", kRtcm1819, kRtcm1819},
    {"DGPS_Base", "0.025", "0", "2", kDgpsBase, kDgpsBase},
};

// Pads to at least two digits: 1 gives "Log01", 12 gives "Log12" and 100 gives "Log100". The 16
// bytes hold "Log", the longest 32-bit number (11 characters) and the NUL.
std::string LogKey(int number) {
    char key[16];
    std::snprintf(key, sizeof key, "Log%02d", number);
    return key;
}

// Accepts null because GetTime and GetPositionStatus evaluate it as an argument, before
// GroupSection gets to check the name.
bool IsPowerup(const char* name) { return name && os::EqualsNoCase(name, "powerup"); }

// The first blank-free word of text, as "%s" reads it.
std::string FirstWord(const std::string& text) {
    // For "  RGED 3 1", begin is 2 and end is 6, which gives "RGED". A word that runs to the end
    // of the text has no end position and is taken whole; text of blanks only gives an empty
    // string.
    size_t begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos) return {};
    size_t end = text.find_first_of(" \t\r\n\v\f", begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

void RequireName(const char* name) {
    if (!name) vThrowInvalidPtr(__FILE__, __LINE__, kXKindNullPointer);
}

}  // namespace

// Selects the dialect once for an operation and the operations it calls.
class VQuintabeGroupHelper::OneDialect {
public:
    // Only the instance that finds operationDialect_ empty is outermost. When WriteLogs calls
    // AddGroup and that calls HasGroup, the guards in the two inner calls change nothing, so a
    // "ConfigType" altered midway cannot mix "3" keys with "3_IS" keys. The flag is set in the
    // initializer list, before the body fills the member it tests.
    explicit OneDialect(const VQuintabeGroupHelper& store)
        : store_(store), outermost_(!store.operationDialect_) {
        if (outermost_) store_.operationDialect_ = store_.SelectFormats();
    }
    // Being a destructor, this also runs when a null name throws out of an operation, so the next
    // operation selects its dialect anew. Inner guards must not reset, or the rest of the outer
    // operation would lose its fixed dialect.
    ~OneDialect() {
        if (outermost_) store_.operationDialect_.reset();
    }
    OneDialect(const OneDialect&) = delete;
    OneDialect& operator=(const OneDialect&) = delete;

private:
    const VQuintabeGroupHelper& store_;
    bool outermost_;
};

VQuintabeGroupHelper::VQuintabeGroupHelper() : registry_(os::UserRegistry()) {}

VQuintabeGroupHelper::VQuintabeGroupHelper(VDirectoryServer* server, os::RegistryStore registry)
    : VApplicationHelperAbstract(server), registry_(std::move(registry)) {}

VQuintabeGroupHelper::VQuintabeGroupHelper(VDirectoryServer* server, os::RegistryStore registry,
                                           os::ProfileStore settings)
    : VApplicationHelperAbstract(server), registry_(std::move(registry)), settings_(std::move(settings)) {}

std::string& VQuintabeGroupHelper::GetIniFileName(std::string& out) { return out = IniPath(); }

std::string VQuintabeGroupHelper::IniPath() const {
    std::string path;
    return GetDirectoryServer()->MakeProgramFilePath("TRELVUN.INI", path);
}

// Reads the registry on each call and ignores operationDialect_; code inside an operation should
// call Dialect() instead.
QuintabeDialect VQuintabeGroupHelper::SelectFormats() const {
    return DialectOfConfigType(ReadConfigType(registry_));
}

QuintabeDialect VQuintabeGroupHelper::Dialect() const {
    return operationDialect_ ? *operationDialect_ : SelectFormats();
}

// Both dialects share the LOGGROUPS section, and the suffix alone keeps their lists apart.
// Counting and searching therefore see just the groups of the current dialect.
std::string VQuintabeGroupHelper::GroupKey(int number) const {
    return std::to_string(number) + (Dialect() == QuintabeDialect::Plain ? "" : "_IS");
}

// The null check for the readers and setters of single keys happens here, since each of them
// builds its section name through this method.
std::string VQuintabeGroupHelper::GroupSection(const char* name) const {
    RequireName(name);
    return (Dialect() == QuintabeDialect::Plain ? "LOGGROUP:" : "LOGGROUP_IS:") + std::string(name);
}

os::ProfileStore VQuintabeGroupHelper::Settings() const {
    return settings_ ? *settings_ : os::ProfileStore(IniPath());
}

std::string VQuintabeGroupHelper::ReadKey(const std::string& section, const char* key, unsigned size) const {
    // Read as into a buffer of `size` bytes: at most size - 1 characters, up to a NUL.
    std::string value = Settings().GetValue(section, key).value_or("");
    // Taking strlen first drops anything after an embedded NUL, so resize can only shorten the
    // text. With size 25, a 30-character value keeps its first 24. The size must be at least 1,
    // because 0 would wrap around and cut nothing.
    value.resize(std::min<size_t>(std::strlen(value.c_str()), size - 1));
    return value;
}

bool VQuintabeGroupHelper::WriteKey(const std::string& section, const char* key, const std::string& value) const {
    return Settings().WriteStrings({{section, key, value}});
}

// An empty batch succeeds without opening the store, so callers need not check whether they
// collected anything.
bool VQuintabeGroupHelper::WriteKeys(const std::vector<os::ProfileEntry>& entries) const {
    return entries.empty() || Settings().WriteStrings(entries);
}

// With a null key the name is left untouched; otherwise it is overwritten, and becomes empty when
// the key is absent. Loops over the list use the false result as their end mark.
bool VQuintabeGroupHelper::GetGroupNameByKey(std::string& name, const char* key) const {
    if (!key) return false;
    name = ReadKey(kListSection, key, kNameBuffer);
    return !name.empty();
}

// Compares exactly, including case, unlike the built-in check in EnsureDefaultGroups. A name of 40
// or more characters never matches, because the listed value is read back cut to 39.
bool VQuintabeGroupHelper::HasGroup(const char* name) const {
    const OneDialect once(*this);
    if (!name) return false;
    std::string value;
    for (int n = 1; GetGroupNameByKey(value, GroupKey(n).c_str()); ++n)
        if (value == name) return true;
    return false;
}

// Probes n + 1 before counting it, so the result is the last number of the unbroken run: keys 1, 2
// and 4 give 2, and an empty list gives 0.
int VQuintabeGroupHelper::GetGroupCount() const {
    const OneDialect once(*this);
    std::string value;
    int n = 0;
    while (GetGroupNameByKey(value, GroupKey(n + 1).c_str())) ++n;
    return n;
}


// A new name is only entered in the list, and clear plays no part then. Clearing applies to a
// group that was already listed.
void VQuintabeGroupHelper::AddGroup(const char* name, bool clear) {
    const OneDialect once(*this);
    RequireName(name);
    if (!HasGroup(name)) {
        // Count plus one is the first empty key, so appending there keeps the list dense.
        WriteKey(kListSection, GroupKey(GetGroupCount() + 1).c_str(), name);
        return;
    }
    if (!clear) return;
    // One save: another program sees the group cleared whole or not at all.
    const std::string section = GroupSection(name);
    std::vector<os::ProfileEntry> entries;
    // Entries are only collected here, not yet emptied, so the scan still sees the stored logs and
    // stops at the first empty one. Emptying Log01 at once would not disturb this scan, but would
    // give up the single save.
    for (int n = 1; !ReadKey(section, LogKey(n).c_str(), kLogBuffer).empty(); ++n)
        entries.push_back({section, LogKey(n), ""});
    for (const KeyValue& kv : kClearedKeys) entries.push_back({section, kv.key, kv.value});
    WriteKeys(entries);
}

bool VQuintabeGroupHelper::DeleteGroup(const char* name) {
    const OneDialect once(*this);
    if (!name) return false;
    // The count has to be taken before a key is emptied. With four groups and the second one
    // emptied, GetGroupCount would stop at the gap and return 1, and the entries behind it would
    // not be moved.
    const int count = GetGroupCount();
    bool found = false;
    std::string value;
    for (int n = 1; GetGroupNameByKey(value, GroupKey(n).c_str()); ++n) {
        if (value == name) {
            // Only the first match is emptied, which leaves at most one gap for the loop below to
            // close.
            WriteKey(kListSection, GroupKey(n).c_str(), "");
            found = true;
            break;
        }
    }
    // Close the gap: every entry after the emptied key moves down by one.
    for (int k = count; k >= 1; --k) {
        // Searches downward for the emptied key. With four groups and key 2 empty, 4 and 3 are
        // skipped, then 3 is copied to 2 and 4 to 3, and key 4 ends up empty. If the name was not
        // listed, no key is empty and nothing moves.
        if (GetGroupNameByKey(value, GroupKey(k).c_str())) continue;
        for (int j = k + 1; j <= count; ++j) {
            GetGroupNameByKey(value, GroupKey(j).c_str());
            WriteKey(kListSection, GroupKey(j - 1).c_str(), value);
            // Emptying the source after each copy moves the gap up one place, so the last key is
            // empty at the end and no name is listed twice. Deleting the last group skips this
            // loop, as its key is already empty.
            WriteKey(kListSection, GroupKey(j).c_str(), "");
        }
        break;
    }
    // The batch resets the keys in kDeletedKeys; Log entries, AutoLogSite and RadioPower are not
    // in that table and keep their values.
    const std::string section = GroupSection(name);
    std::vector<os::ProfileEntry> entries;
    for (const KeyValue& kv : kDeletedKeys) entries.push_back({section, kv.key, kv.value});
    WriteKeys(entries);
    return found;
}

// Reads entries until the first empty one. The group must be listed: a section whose name is
// missing from LOGGROUPS yields no logs, even if it holds entries.
LogInfoList VQuintabeGroupHelper::ReadLogs(const char* name) const {
    const OneDialect once(*this);
    LogInfoList logs;
    if (!name || !HasGroup(name)) return logs;
    const QuintabeDialect dialect = Dialect();
    const std::string section = GroupSection(name);
    for (int n = 1;; ++n) {
        const std::string entry = ReadKey(section, LogKey(n).c_str(), kLogBuffer);
        if (entry.empty()) break;
        const std::string logName = FirstWord(entry);
        const int index = logName.size() <= kLogNameLimit ? FindLogIndex(dialect, logName) : -1;
        // An unknown name skips this entry only and does not end the list, so the returned logs
        // can be fewer than the stored entries and their positions need not match the Log numbers.
        if (index < 0) continue;
        // "%s %d %d %lf %lf": fields after the first that does not scan stay 0.
        LogInfoStruct log;
        // Only blanks can precede the first word, so find locates that word itself, and p starts
        // right behind it. For "RGED 3 1 10.0 0.00" the scans then give port 3, trigger 1, period
        // 10 and offset 0.
        const char* p = entry.c_str() + entry.find(logName) + logName.size();
        long port = 0, trigger = 0;
        if (boScanInt(p, port) && boScanInt(p, trigger) && boScanDouble(p, log.period)) boScanDouble(p, log.offset);
        log.port = static_cast<int32_t>(port);
        log.trigger = static_cast<int32_t>(trigger);
        log.logIndex = index;
        SetFieldText(log.description, LogDescription(dialect, index));
        logs.push_back(log);
    }
    return logs;
}

bool VQuintabeGroupHelper::WriteLogs(const LogInfoList& logs, const char* name) {
    const OneDialect once(*this);
    // This must come before the entries are written, since clearing an existing group empties its
    // Log keys. It also rejects a null name.
    AddGroup(name, true);
    const QuintabeDialect dialect = Dialect();
    const std::string section = GroupSection(name);
    bool all = true;
    int number = 0;
    std::vector<os::ProfileEntry> entries;
    for (const LogInfoStruct& log : logs) {
        const char* logName = LogName(dialect, log.logIndex);
        if (!logName) {
            all = false;
            continue;
        }
        // The field order must match the scans in ReadLogs. Port 3, trigger 1, period 10 and
        // offset 0 give "RGED 3 1 10.00 0.00"; periods and offsets are kept to two decimals.
        const std::string value = std::string(logName) + " " + std::to_string(log.port) + " " +
                                  std::to_string(log.trigger) + " " + strFormatFixed(log.period, 2) + " " +
                                  strFormatFixed(log.offset, 2);
        // The number advances only for a log that is written. If the second of three logs is
        // unknown, the other two become Log01 and Log02; a gap would make ReadLogs stop early.
        entries.push_back({section, LogKey(++number), value});
    }
    // WriteKeys stands first so that the known logs are saved even when another was rejected; with
    // the operands swapped, one unknown index would suppress the save.
    return WriteKeys(entries) && all;
}

// One pass over the list both marks the built-in names found and counts the entries; the missing
// groups are then batched behind the last one. Existing groups are left as they are, and when none
// is missing nothing is saved.
int VQuintabeGroupHelper::EnsureDefaultGroups() {
    const OneDialect once(*this);
    const QuintabeDialect dialect = Dialect();
    bool listed[std::size(kBuiltInGroups)] = {};
    std::string value;
    int count = 0;
    for (int n = 1; GetGroupNameByKey(value, GroupKey(n).c_str()); ++n, ++count)
        for (size_t g = 0; g < std::size(kBuiltInGroups); ++g)
            if (os::EqualsNoCase(value, kBuiltInGroups[g].name)) listed[g] = true;
    // Every missing group in one save: another program sees all of them or none.
    std::vector<os::ProfileEntry> entries;
    for (size_t g = 0; g < std::size(kBuiltInGroups); ++g) {
        if (listed[g]) continue;
        const BuiltInGroup& group = kBuiltInGroups[g];
        // The count continues from the listed groups. If the list holds "static" and one other
        // group, Powerup becomes 3, RTK_Base 4 and so on up to DGPS_Base at 7. The keys are not
        // yet stored, so GetGroupCount could not supply these numbers.
        entries.push_back({kListSection, GroupKey(++count), group.name});
        const std::string section = GroupSection(group.name);
        const KeyValue keys[] = {
            {"Latitude", "0"},      {"Longitude", "0"},      {"Height", "0"},
            {"Time", group.time},   {"Horizontal", "0"},     {"Vertical", "0"},
            {"SiteName", "0"},      {"AntennaModel", "0"},   {"AntennaHeight", "0"},
            {"AntennaNumber", "0"}, {"MinSats", "4"},        {"ECutoff", "0"},
            {"SiteStatus", "0"},    {"AutoLogSite", group.autoLogSite}, {"PositionStatus", group.positionStatus},
        };
        for (const KeyValue& kv : keys) entries.push_back({section, kv.key, kv.value});
        auto logs = dialect == QuintabeDialect::Plain ? group.plainLogs : group.isLogs;
        for (size_t i = 0; i < logs.size(); ++i) entries.push_back({section, LogKey(static_cast<int>(i) + 1), logs[i]});
    }
    WriteKeys(entries);
    return 1;
}

// Does not check that the group is listed. Absent keys give the defaults of the single readers, so
// an unknown name yields a filled record, with site name "none". A null name throws.
StaticSiteInfoBlock VQuintabeGroupHelper::ReadSiteInfo(const char* name) const {
    const OneDialect once(*this);
    StaticSiteInfoBlock site;
    SetFieldText(site.siteName, GetSiteName(name));
    site.siteStatus = GetSiteStatus(name) ? 1 : 0;
    SetFieldText(site.antennaModel, GetAntennaModel(name));
    SetFieldText(site.antennaNumber, GetAntennaNumber(name));
    site.antennaHeight = GetAntennaHeight(name);
    site.minSats = GetMinSats(name);
    site.eCutoff = GetECutoff(name);
    site.autoLogSite = GetAutoLogSite(name) ? 1 : 0;
    return site;
}

// Each setter saves separately, so another program can see the record partly written, unlike the
// batches sent through WriteKeys. The guard keeps the eight saves in one dialect's section.
void VQuintabeGroupHelper::WriteSiteInfo(const char* name, const StaticSiteInfoBlock& site) {
    const OneDialect once(*this);
    // The std::string makes a NUL-terminated copy of the field's text for the setter, and lives
    // until the end of the statement, hence throughout the call.
    SetSiteName(name, std::string(FieldText(site.siteName)).c_str());
    SetSiteStatus(name, site.siteStatus != 0);
    SetAntennaModel(name, std::string(FieldText(site.antennaModel)).c_str());
    SetAntennaHeight(name, site.antennaHeight);
    SetAntennaNumber(name, std::string(FieldText(site.antennaNumber)).c_str());
    SetMinSats(name, site.minSats);
    SetCutoff(name, site.eCutoff);
    SetAutoLogSite(name, site.autoLogSite != 0);
}

// A missing group is not an error here either: a group without these keys reads as zeros, or as
// time 0.01 and status 2 if it is named "powerup".
PositionInfoBlock VQuintabeGroupHelper::ReadPositionInfo(const char* name) const {
    const OneDialect once(*this);
    PositionInfoBlock position;
    position.positionStatus = GetPositionStatus(name);
    position.latitude = GetLatitude(name);
    position.longitude = GetLongitude(name);
    position.height = GetHeight(name);
    position.time = GetTime(name);
    position.horizontal = GetHorizontal(name);
    position.vertical = GetVertical(name);
    return position;
}

// Saves seven keys one by one in a single dialect; the record's reserved bytes have no key and are
// not stored.
void VQuintabeGroupHelper::WritePositionInfo(const char* name, const PositionInfoBlock& position) {
    const OneDialect once(*this);
    SetPositionStatus(name, position.positionStatus);
    SetLatitude(name, position.latitude);
    SetLongitude(name, position.longitude);
    SetHeight(name, position.height);
    SetTime(name, position.time);
    SetHorizontal(name, position.horizontal);
    SetVertical(name, position.vertical);
}

int VQuintabeGroupHelper::LoadLogNameCount() const { return LogNameCount(SelectFormats()); }

// An absent key and an unreadable one differ. For Time in the group "Powerup", no value gives
// 0.01, "abc" gives 0 and "0.025" gives 0.025.
double VQuintabeGroupHelper::ReadNumber(const char* name, const char* key, double absent) const {
    const std::string text = ReadKey(GroupSection(name), key, kValueBuffer);
    if (text.empty()) return absent;
    const char* p = text.c_str();
    double value = 0;
    return boScanDouble(p, value) ? value : 0;
}

// Follows the same rule as ReadNumber: the default applies only to an empty value, and text
// without a leading number gives 0.
int VQuintabeGroupHelper::ReadInt(const char* name, const char* key, int absent) const {
    const std::string text = ReadKey(GroupSection(name), key, kValueBuffer);
    if (text.empty()) return absent;
    const char* p = text.c_str();
    long value = 0;
    return boScanInt(p, value) ? static_cast<int>(value) : 0;
}

// The default is used for an empty value only; if the text read consists of blanks, the result is
// an empty string. The limit applies to the default as well.
std::string VQuintabeGroupHelper::ReadWord(const char* name, const char* key, const char* absent,
                                           size_t limit) const {
    const std::string text = ReadKey(GroupSection(name), key, kValueBuffer);
    return (text.empty() ? std::string(absent) : FirstWord(text)).substr(0, limit);
}

double VQuintabeGroupHelper::GetLatitude(const char* name) const { return ReadNumber(name, "Latitude", 0); }
double VQuintabeGroupHelper::GetLongitude(const char* name) const { return ReadNumber(name, "Longitude", 0); }
double VQuintabeGroupHelper::GetHeight(const char* name) const { return ReadNumber(name, "Height", 0); }
double VQuintabeGroupHelper::GetTime(const char* name) const {
    return ReadNumber(name, "Time", IsPowerup(name) ? 0.01 : 0);
}
double VQuintabeGroupHelper::GetHorizontal(const char* name) const { return ReadNumber(name, "Horizontal", 0); }
double VQuintabeGroupHelper::GetVertical(const char* name) const { return ReadNumber(name, "Vertical", 0); }
int VQuintabeGroupHelper::GetPositionStatus(const char* name) const {
    return ReadInt(name, "PositionStatus", IsPowerup(name) ? 2 : 0);
}
bool VQuintabeGroupHelper::GetSiteStatus(const char* name) const { return ReadInt(name, "SiteStatus", 0) != 0; }
bool VQuintabeGroupHelper::GetAutoLogSite(const char* name) const { return ReadInt(name, "AutoLogSite", 0) != 0; }
std::string VQuintabeGroupHelper::GetSiteName(const char* name) const {
    // The field size less one leaves room for the NUL when ReadSiteInfo copies the text into the
    // record.
    return ReadWord(name, "SiteName", "none", sizeof StaticSiteInfoBlock::siteName - 1);
}
std::string VQuintabeGroupHelper::GetAntennaModel(const char* name) const {
    return ReadWord(name, "AntennaModel", "0", sizeof StaticSiteInfoBlock::antennaModel - 1);
}
double VQuintabeGroupHelper::GetAntennaHeight(const char* name) const { return ReadNumber(name, "AntennaHeight", 0); }
std::string VQuintabeGroupHelper::GetAntennaNumber(const char* name) const {
    return ReadWord(name, "AntennaNumber", "0", sizeof StaticSiteInfoBlock::antennaNumber - 1);
}
// An absent key gives 0 here, although groups that were created as built-in, cleared or deleted
// have "4" written explicitly.
int VQuintabeGroupHelper::GetMinSats(const char* name) const { return ReadInt(name, "MinSats", 0); }
int VQuintabeGroupHelper::GetECutoff(const char* name) const { return ReadInt(name, "ECutoff", 0); }

// The text must stay within the 24 characters that readers take: "-179.123456789012345" has 20, so
// fifteen decimals fit for a latitude or longitude.
void VQuintabeGroupHelper::SetLatitude(const char* name, double value) {
    WriteKey(GroupSection(name), "Latitude", strFormatFixed(value, 15));
}
void VQuintabeGroupHelper::SetLongitude(const char* name, double value) {
    WriteKey(GroupSection(name), "Longitude", strFormatFixed(value, 15));
}
void VQuintabeGroupHelper::SetHeight(const char* name, double value) {
    WriteKey(GroupSection(name), "Height", strFormatFixed(value, 6));
}
void VQuintabeGroupHelper::SetTime(const char* name, double value) {
    WriteKey(GroupSection(name), "Time", strFormatFixed(value, 15));
}
void VQuintabeGroupHelper::SetHorizontal(const char* name, double value) {
    WriteKey(GroupSection(name), "Horizontal", strFormatFixed(value, 10));
}
void VQuintabeGroupHelper::SetVertical(const char* name, double value) {
    WriteKey(GroupSection(name), "Vertical", strFormatFixed(value, 10));
}
void VQuintabeGroupHelper::SetPositionStatus(const char* name, int value) {
    WriteKey(GroupSection(name), "PositionStatus", std::to_string(value));
}
void VQuintabeGroupHelper::SetSiteStatus(const char* name, bool value) {
    WriteKey(GroupSection(name), "SiteStatus", value ? "1" : "0");
}
void VQuintabeGroupHelper::SetAutoLogSite(const char* name, bool value) {
    WriteKey(GroupSection(name), "AutoLogSite", value ? "1" : "0");
}
// Stores the whole text, while GetSiteName returns its first word: "North Hill" comes back as
// "North". Null is stored as an empty value, which reads as absent and so gives "none".
void VQuintabeGroupHelper::SetSiteName(const char* name, const char* value) {
    WriteKey(GroupSection(name), "SiteName", value ? value : "");
}
void VQuintabeGroupHelper::SetAntennaModel(const char* name, const char* value) {
    WriteKey(GroupSection(name), "AntennaModel", value ? value : "");
}
void VQuintabeGroupHelper::SetAntennaHeight(const char* name, double value) {
    WriteKey(GroupSection(name), "AntennaHeight", strFormatFixed(value, 6));
}
void VQuintabeGroupHelper::SetAntennaNumber(const char* name, const char* value) {
    WriteKey(GroupSection(name), "AntennaNumber", value ? value : "");
}
void VQuintabeGroupHelper::SetMinSats(const char* name, int value) {
    WriteKey(GroupSection(name), "MinSats", std::to_string(value));
}
// Writes the key that GetECutoff reads, despite the shorter method name.
void VQuintabeGroupHelper::SetCutoff(const char* name, int value) {
    WriteKey(GroupSection(name), "ECutoff", std::to_string(value));
}
