// TRELVUN.INI of any bytes, read by the log-group store in either dialect
// (the file and its registry value held in memory): the group count matches the names
// listed, every log read names a log of the dialect's table with its
// description, and logs written back read back the same.

#include <filesystem>
#include <string>

#include "testsupport/fuzzinput.h"
#include "win/apps/dunmoth/quintabe/grouphlp.h"
#include "win/winext/regist.h"

namespace {

bool SameLogs(const LogInfoList& a, const LogInfoList& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].logIndex != b[i].logIndex || a[i].port != b[i].port || a[i].trigger != b[i].trigger)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The folders are the same for every input: one directory server serves all.
    static VDirectoryServer server([] {
        os::FolderLayout layout;
        layout.programFile = fuzzinput::Folder() / "trelvun32";
        layout.shareFolder = layout.userDataFolder = layout.userConfigFolder = layout.tempFolder =
            fuzzinput::Folder();
        return layout;
    }());
    const os::RegistryStore registry = os::RegistryStore::InMemory("");
    PRegistryHelper(registry, "Software\\Travek\\Orbelle").SetDWord("ConfigType", data[0] % 8);
    VQuintabeGroupHelper store(&server, registry,
                               os::ProfileStore::InMemory({reinterpret_cast<const char*>(data) + 1, size - 1}));
    const QuintabeDialect dialect = store.SelectFormats();

    const int count = store.GetGroupCount();
    std::string name;
    for (int n = 1; n <= count; ++n) {
        FUZZ_CHECK(store.GetGroupNameByKey(name, store.GroupKey(n).c_str()));
        FUZZ_CHECK(!name.empty() && name.size() < 40);
        FUZZ_CHECK(store.HasGroup(name.c_str()));
        for (const LogInfoStruct& log : store.ReadLogs(name.c_str())) {
            FUZZ_CHECK(LogName(dialect, log.logIndex) != nullptr);
            FUZZ_CHECK(FieldText(log.description) == LogDescription(dialect, log.logIndex));
        }
        const StaticSiteInfoBlock site = store.ReadSiteInfo(name.c_str());
        FUZZ_CHECK(FieldText(site.siteName).size() <= 32 && FieldText(site.antennaModel).size() <= 16);
        store.ReadPositionInfo(name.c_str());
    }
    FUZZ_CHECK(!store.GetGroupNameByKey(name, store.GroupKey(count + 1).c_str()));

    // The first group's logs, written back, read back the same.
    if (count > 0 && store.GetGroupNameByKey(name, store.GroupKey(1).c_str())) {
        const LogInfoList logs = store.ReadLogs(name.c_str());
        if (store.WriteLogs(logs, name.c_str())) FUZZ_CHECK(SameLogs(store.ReadLogs(name.c_str()), logs));
    }
    return 0;
}
