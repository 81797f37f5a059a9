// The hand-controller models over a stand-in job filter (fakejobs.cpp): the
// connection's failures and their messages, loading the filter from the
// library's own folder, listings of the job folder and its sub-folders, and
// job databases copied as job XML files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/plainmodel.h"
#include "nerabell/pellion/hand.h"
#include "platform/com/activation.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

#ifndef FAKE_JOB_FILTER_DIR
#error "FAKE_JOB_FILTER_DIR names the folder of the stand-in job filter"
#endif

namespace {

using namespace nerabell;
using namespace nerabell::pellion;
using nerabell::testing::NameOf;
namespace fs = std::filesystem;

// Creates missing parent folders and replaces earlier contents. The stream is a temporary, closed
// at the end of the statement, so the bytes are in the file when this returns.
void Touch(const fs::path& file, const std::string& bytes = "x")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a temporary directory holding the handheld's folder, the sync folder and the PC
// folder "pc", with a device that is set up but not yet connected. Tests then take away or add
// single conditions.
class HandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Moves per-user configuration into the temporary directory. The variables are set before
        // the device is initialised.
        env_.Set("XDG_CONFIG_HOME", (dir_ / "config").c_str());
        env_.Set("ORBELLE_FAKE_HANDHELD", (dir_ / "handheld").c_str());
        env_.Set("ORBELLE_FAKE_CONNECTED", "1");
        // Only the presence of this file matters: it holds a single "x" and could not be loaded as
        // a library.
        Touch(dir_ / "sync" / "librapi.so");
        jobFolder_ = dir_ / "handheld" / "My Documents" / "Travek Pellion";
        fs::create_directories(jobFolder_);
        fs::create_directories(dir_ / "pc");
        device_.Initialize(nullptr, u"\\Devices");
        device_.Advise(&prompt_);
        // The synchronisation service is installed; the job filter lies
        // beside this library.
        device_.SetPlaces({"/nonexistent:" + (dir_ / "sync").string(), FAKE_JOB_FILTER_DIR});
    }
    // Runs while the prompt, the environment and the folders still exist, since members are
    // destroyed only after TearDown().
    void TearDown() override { device_.Terminate(); }

    void Register() {
        ASSERT_TRUE(os::UserRegistry().SetValue(com::ClassKey(CLSID_CePellionJob) + "\\InprocServer32", "",
                                                os::RegValue::Text(std::string(FAKE_JOB_FILTER_DIR) + "/libgantrel.so")));
    }
    std::vector<com::Ptr<ISystemInfo>> Children(IDirectoryInfo& folder) { return AllChildren(folder); }

    testsupport::TempDir dir_;
    ostest::ScopedEnv env_;
    fs::path jobFolder_;
    simdev::FakePrompt prompt_;
    // Declared last and so destroyed first: it was given the address of prompt_.
    PellionHandDevice device_{4528, 4529, 4829};
};

TEST_F(HandTest, FailedConnectionsWarnWithTheirReason)
{
    // Each case breaks one condition and leaves the others good, so the message shown can only
    // come from that one. `registered` and `besides` belong together: the job filter counts as
    // missing only when it is neither in the registry nor in the library's folder.
    struct Case {
        const char* what;
        std::string path;
        bool registered, besides, connected;
        const char* message;
        const char* advice = nullptr;  // a second line saying what to do
    };
    const std::string sync = (dir_ / "sync").string();
    const Case cases[] = {
        {"no synchronisation service", "/nonexistent", true, true, true,
         "ActiveSync software was not detected.  ActiveSync must be installed to be able to download files from the "
         "Pellion Controller.",
         "Copy the controller's job files (.sta, .kin) to this PC and convert them with gantrel-job2xml."},
        {"no job filter anywhere", sync, false, false, true,
         "Gantrel.dll not found.  Please use the \"repair\" function in the application installation to recover this "
         "file."},
        {"handheld not connected", sync, true, true, false, "ActiveSync not connected to Pellion Controller."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The registry outlives a pass of this loop. Without the deletion, the first case's
        // registration would still be there for the second, which needs the filter to be missing.
        os::UserRegistry().DeleteKey(com::ClassKey(CLSID_CePellionJob));
        if (c.registered)
            Register();
        env_.Set("ORBELLE_FAKE_CONNECTED", c.connected ? "1" : "0");
        // The "empty" folder is never created, so no job filter can be found there.
        device_.SetPlaces({c.path, c.besides ? FAKE_JOB_FILTER_DIR : (dir_ / "empty").string()});
        // The prompt's log keeps growing over the cases; only lines added after this mark belong
        // to the current one.
        const size_t before = prompt_.Log().size();
        EXPECT_EQ(device_.Connect(), E_ABORT);
        EXPECT_EQ(device_.JobAccess(), nullptr);
        const auto log = prompt_.Log();
        const std::vector<std::string> shown(log.begin() + static_cast<long>(before), log.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), "SetTitle Warning"), shown.end());
        EXPECT_NE(std::find(shown.begin(), shown.end(), std::string("AddText ") + c.message), shown.end());
        if (c.advice) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), std::string("AddText ") + c.advice), shown.end());
        }
    }
}

TEST_F(HandTest, AnUnregisteredJobFilterBesideTheLibraryIsRegisteredAndUsed)
{
    // Nothing was registered beforehand, so success means the device found the library in the
    // folder given to SetPlaces(). The checks below add that it did so without showing text and
    // left a registry entry behind.
    ASSERT_EQ(device_.Connect(), S_OK);
    EXPECT_NE(device_.JobAccess(), nullptr);
    EXPECT_TRUE(prompt_.Lines("AddText").empty());
    EXPECT_TRUE(os::UserRegistry().GetValue(com::ClassKey(CLSID_CePellionJob) + "\\InprocServer32", "").has_value());
}

TEST_F(HandTest, ListsFoldersAndCopiesJobDatabasesAsJobXml)
{
    Register();
    // The names cover a plain job, a second dot before the extension, a file that is no job, and
    // an upper-case extension inside a sub-folder.
    Touch(jobFolder_ / "JOB1.sta", "static job");
    Touch(jobFolder_ / "a.b.kin", "kinematic job");
    Touch(jobFolder_ / "notes.txt", "plain notes");
    Touch(jobFolder_ / "Old" / "OLD.STA", "old job");

    // Without a connection a file cannot be copied (and nothing is listed).
    ASSERT_EQ(device_.BeginEnum(), S_OK);
    // Starting the enumeration succeeds even so; the missing connection shows only in that the
    // first Next() yields no item.
    com::Ptr<ISystemInfo> none;
    EXPECT_NE(device_.Next(none.Out()), S_OK);
    device_.EndEnum();

    ASSERT_EQ(device_.Refresh(), S_OK);
    std::map<std::string, com::Ptr<ISystemInfo>> byName;
    for (auto& c : Children(*device_.DirectoryFace()))
        byName[NameOf(c.Get())] = c;
    // Three files and the folder "Old". OLD.STA is not among them: a listing stops at its own
    // level.
    ASSERT_EQ(byName.size(), 4u);

    struct Expect {
        const char* name;
        const char* local;
        const char* startsWith;
    } files[] = {{"JOB1.sta", "JOB1.stx", "<?xml"}, {"a.b.kin", "a.b.kix", "<?xml"}, {"notes.txt", "notes.txt", "plain notes"}};
    for (const Expect& e : files) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(byName.count(e.name));
        com::Ptr<ISystemInfoEx> ex;
        ASSERT_EQ(byName[e.name]->QueryInterface(IID_ISystemInfoEx, reinterpret_cast<void**>(ex.Out())), S_OK);
        com::Bstr local;
        ASSERT_EQ(ex->GetLocalFileName(local.Out()), S_OK);
        EXPECT_EQ(local.Utf8(), e.local);
        com::Ptr<IFileInfoEx> file;
        byName[e.name]->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out()));
        ULONG size = 0;
        EXPECT_EQ(file->GetSize(&size), E_FAIL);  // the handheld gives no size
        SYSTEMTIME t{};
        file->GetModifiedTime(&t);
        EXPECT_EQ(t.wYear, 2009);
        const fs::path target = dir_ / "pc" / e.local;
        ASSERT_EQ(file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), nullptr), S_OK);
        // rfind() with position 0 can match only at the start, so this tests the beginning of the
        // file.
        EXPECT_EQ(ReadAll(target).rfind(e.startsWith, 0), 0u);
    }
    // The XML must also carry the bytes of the job database, not just the right opening.
    EXPECT_NE(ReadAll(dir_ / "pc" / "JOB1.stx").find("static job"), std::string::npos);

    // A folder lists its own part of the device.
    ASSERT_TRUE(byName.count("Old"));
    com::Ptr<IDirectoryInfo> old;
    ASSERT_EQ(byName["Old"]->QueryInterface(IID_IDirectoryInfo, reinterpret_cast<void**>(old.Out())), S_OK);
    int32_t attributes = 0;
    old->GetAttributes(&attributes);
    EXPECT_EQ(attributes & 0x10, 0x10);
    ASSERT_EQ(old->Refresh(), S_OK);
    const auto inner = Children(*old.Get());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(NameOf(inner[0].Get()), "OLD.STA");
    com::Ptr<ISystemInfoEx> ex;
    inner[0]->QueryInterface(IID_ISystemInfoEx, reinterpret_cast<void**>(ex.Out()));
    com::Bstr local;
    ex->GetLocalFileName(local.Out());
    // Only the last letter is replaced, by a small x; the rest keeps its case.
    EXPECT_EQ(local.Utf8(), "OLD.STx");
    com::Bstr path;
    old->GetPath(path.Out());
    EXPECT_EQ(path.Utf8(), "\\Devices\\Pellion Controller\\Old");

    // A copy the job filter fails leaves nothing under the final name, and
    // after a disconnection a copy fails without asking anything.
    com::Ptr<IFileInfoEx> gone;
    // Taken while the file is still there: the item stays usable after its file is deleted, which
    // is what lets the copy fail in the job filter rather than in the lookup.
    byName["notes.txt"]->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(gone.Out()));
    fs::remove(jobFolder_ / "notes.txt");
    const fs::path missing = dir_ / "pc" / "missing.txt";
    EXPECT_TRUE(FAILED(gone->CopyToEx(com::Utf8ToWide(missing.string()).c_str(), nullptr)));
    EXPECT_FALSE(fs::exists(missing));
    device_.Disconnect();
    // Marks the log so that the copy after the disconnection can be shown to add no line to it.
    const size_t shown = prompt_.Log().size();
    EXPECT_EQ(gone->CopyToEx(com::Utf8ToWide(missing.string()).c_str(), nullptr), E_FAIL);
    EXPECT_EQ(prompt_.Log().size(), shown);
    // The three copies made in the loop are all that is left, so the failed ones have not left a
    // partial file under another name either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "pc"), fs::directory_iterator()), 3);
}

// The extension must be a whole ".sta" or ".kin" at the very end, in either case. "sta" lacks the
// dot and "job.stab" goes on after it, so both stay as they are, while ".sta" with nothing before
// it is still changed.
TEST(HandNames, LocalNamesOfJobDatabases)
{
    const std::pair<const char*, const char*> cases[] = {
        {"JOB1.sta", "JOB1.stx"}, {"a.b.kin", "a.b.kix"}, {"X.KIN", "X.KIx"}, {"notes.txt", "notes.txt"},
        {"sta", "sta"},           {".sta", ".stx"},       {"job.stab", "job.stab"},
    };
    for (const auto& [device, local] : cases)
        EXPECT_EQ(LocalJobFileName(device), local) << device;
}

}  // namespace
