// Whatever a groups file or profile holds: the groups file loads without
// reading out of bounds, a damaged one is never written over, what is saved
// loads again as the same configurations (but for what the file's forms
// cannot hold: nine decimals, a text's leading quote), and a value written
// into a profile reads back at once whatever text surrounds it.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "halvork/core/groupmanager.h"
#include "halvork/core/model.h"
#include "halvork/core/quarrprofile.h"
#include "platform/os/atomicfile.h"
#include "testsupport/fuzzinput.h"

namespace {

using namespace halvork;
namespace fs = std::filesystem;

// The groups file and the profile live in memory; one input in 32 takes
// the files of a folder instead, so that the code of files is run too.
class Store {
public:
    explicit Store(bool onDisk) : onDisk_(onDisk) {
        if (onDisk_)
            SetSettingsFolder(DiskFolder());
    }
    void Put(const std::string& bytes) {
        if (onDisk_)
            std::ofstream(DiskFolder() / "HvKgroups.ini", std::ios::binary) << bytes;
        else
            memory_.file.bytes = bytes;
    }
    const std::optional<std::string>& Bytes() {
        if (!onDisk_)
            return memory_.file.bytes;
        read_ = os::ReadWholeFile(DiskFolder() / "HvKgroups.ini");
        return read_;
    }
    // What saves set aside, taken away, so that the next input finds what an
    // empty folder holds.
    std::vector<std::string> TakeSetAside() {
        if (!onDisk_)
            return std::exchange(memory_.setAside, {});
        std::vector<std::string> aside;
        const fs::path file = DiskFolder() / "HvKgroups.ini.damaged";
        if (std::optional<std::string> bytes = os::ReadWholeFile(file)) {
            aside.push_back(std::move(*bytes));
            fs::remove(file);
        }
        return aside;
    }
    ISGroupManager Manager() { return onDisk_ ? ISGroupManager() : ISGroupManager(memory_); }

private:
    static const fs::path& DiskFolder() {
        static const fs::path folder = [] {
            const fs::path made = fuzzinput::Folder() / "groups";
            fs::create_directories(made);
            return made;
        }();
        return folder;
    }
    bool onDisk_;
    GroupsFileInMemory memory_;
    std::optional<std::string> read_;
};

// NaN equals nothing: it is compared as a number of its own.
constexpr double kNaN = -1.5e300;
double Marked(double value) { return std::isnan(value) ? kNaN : value; }

// A number as the file gives it back, through its nine decimals.
double Stored(double value) {
    if (std::isnan(value))
        return kNaN;
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 9).ptr;
    double back = 0;
    std::from_chars(text, end, back);
    return back;
}

// A text other than the description, which is stored without quotes of its
// own: reading takes a leading quote, and then a trailing one, as quotes.
WideString StoredText(WideString text) {
    if (!text.empty() && text.front() == u'"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == u'"')
            text.pop_back();
    }
    return text;
}

// `group` as a save and a load give it back when the file works as it
// should (`saved`), or, for a group loaded from such a save, with only its
// NaNs marked.
ISGroup Comparable(ISGroup group, bool saved) {
    const auto number = saved ? Stored : Marked;
    const auto text = [saved](const WideString& t) { return saved ? StoredText(t) : t; };
    const auto logs = [&](LogList& list) {
        for (Log& log : list)
            log.DataRate = number(log.DataRate);
    };
    const auto port = [&](ComPortCorrections& p) {
        p.TraDataRate = number(p.TraDataRate);
        p.RecFormat = text(p.RecFormat);
        p.RecBaseID = text(p.RecBaseID);
        p.TraFormat = text(p.TraFormat);
        logs(p.Logs);
    };
    FileLog& file = group.File;
    file.DataRate = number(file.DataRate);
    file.AntHgt = number(file.AntHgt);
    file.PtName = text(file.PtName);
    file.AntModel = text(file.AntModel);
    file.AntSN = text(file.AntSN);
    logs(file.Logs);
    for (auto& p : group.CorrectionPorts)
        port(p);
    for (auto& p : group.RoverPorts)
        port(p);
    RTKBaseLog& base = group.RtkBase;
    base.AvgMin = number(base.AvgMin);
    base.Format = text(base.Format);
    base.Id = text(base.Id);
    // The position reads through its setters: a range check, millimetres.
    BasePosition& at = base.Position;
    if (saved) {
        at.SetLatitude(Stored(at.Latitude()));
        at.SetLongitude(Stored(at.Longitude()));
    }
    if (std::isnan(at.Height()))
        at.SetHeight(kNaN);
    else if (saved)
        at.SetHeight(Stored(at.Height()));
    return group;
}

void GroupsFile(bool onDisk, const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    Store store(onDisk);
    store.Put(original);

    ISGroupManager first = store.Manager();
    first.LoadGroups();
    const bool damaged = !first.LoadProblem().empty();
    if (damaged) {
        FUZZ_CHECK(first.GetGroupCount() == 0);
        FUZZ_CHECK(store.Bytes() == original);
    }
    FUZZ_CHECK(first.SaveGroups());
    // A damaged file is set aside whole, never written over.
    FUZZ_CHECK(store.TakeSetAside() == (damaged ? std::vector<std::string>{original} : std::vector<std::string>{}));
    const std::optional<std::string> saved = store.Bytes();
    FUZZ_CHECK(saved.has_value());
    ISGroupManager second = store.Manager();
    second.LoadGroups();
    FUZZ_CHECK(second.LoadProblem().empty());
    FUZZ_CHECK(second.GetGroupCount() == first.GetGroupCount());
    for (int i = 0; i < first.GetGroupCount(); ++i) {
        const auto at = static_cast<unsigned>(i);
        FUZZ_CHECK(Comparable(second.GetGroup(at), false) == Comparable(first.GetGroup(at), true));
    }
    // What is saved loads again as the same list: saving it again gives the
    // same bytes.
    FUZZ_CHECK(second.SaveGroups());
    FUZZ_CHECK(store.Bytes() == saved);
}

// data: section length, key length, section, key, then the profile's text.
void Profile(bool onDisk, const uint8_t* data, size_t size) {
    if (size < 2)
        return;
    const size_t sectionLength = std::min<size_t>(data[0] % 16, size - 2);
    const size_t keyLength = std::min<size_t>(data[1] % 16, size - 2 - sectionLength);
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const WideString section = AnsiToWide(std::string(bytes, sectionLength));
    const WideString key = AnsiToWide(std::string(bytes + sectionLength, keyLength));
    const std::string text(bytes + sectionLength + keyLength, size - 2 - sectionLength - keyLength);
    MemoryFile memory{text};
    const fs::path file = fuzzinput::Folder() / "profile.ini";
    if (onDisk)
        std::ofstream(file, std::ios::binary) << text;

    CQuarrProfile profile = onDisk ? CQuarrProfile(file.u16string().c_str()) : CQuarrProfile(memory);
    profile.SetBaseSectionName(section.c_str());
    profile.SetBaseFieldName(key.c_str());
    char16_t read[64];
    (void)profile.GetProfileStringW(read, 64);
    double number = 0;
    (void)profile.GetProfileDouble(&number);

    // Names the line syntax cannot carry are refused, not written wrongly.
    const WideString usableKey = key.substr(0, key.find(u'\0'));
    const WideString usableSection = section.substr(0, section.find(u'\0'));
    const bool writable = !usableSection.empty() && !usableKey.empty() && usableKey.front() != u'[' &&
                          usableKey.find(u'=') == WideString::npos && !profile.LoadFailed();
    const uint8_t code = profile.WriteProfileStringW(u"fuzz");
    if (!writable)
        return;
    FUZZ_CHECK(code == kProfileOk);
    const WideString longer = usableKey + u"1";
    profile.SetBaseFieldName(longer.c_str());
    FUZZ_CHECK(profile.WriteProfileStringW(u"other") == kProfileOk);
    profile.SetBaseFieldName(usableKey.c_str());
    FUZZ_CHECK(profile.GetProfileStringW(read, 64) == kProfileOk);
    FUZZ_CHECK(WideString(read) == u"fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    SetConfigurationModel(0);
    const bool onDisk = (data[0] & 0x3E) == 0;
    if (data[0] & 1)
        Profile(onDisk, data + 1, size - 1);
    else
        GroupsFile(onDisk, data + 1, size - 1);
    return 0;
}
