// libgantrel.so as its callers reach it: registered in a private registry
// store, loaded by CoCreateInstance, through its exported entries only.

#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "gantrel/pellionjob.h"
#include "gantrel/tests/jobfixture.h"
#include "platform/com/activation.h"
#include "platform/com/taskmem.h"
#include "platform/os/atomicfile.h"
#include "platform/os/library.h"
#include "platform/os/registry.h"
#include "testsupport/command.h"

using namespace gantreltest;
namespace fs = std::filesystem;

namespace {

fs::path LibraryFile()
{
    // Without the variable the path is relative, "./bin/libgantrel.so", so the tests then depend
    // on the folder they are started from.
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    return fs::path(build ? build : ".") / "bin" / "libgantrel.so";
}

class Server : public ::testing::Test {
protected:
    // Googletest skips the test body after a fatal failure in SetUp, so no test runs against a
    // library that did not load or register.
    void SetUp() override
    {
        // Must come before the library is loaded and registered, so that the registration goes to
        // the temporary folder rather than to the user's own settings.
        env_.Set("XDG_CONFIG_HOME", config_.path().c_str());
        std::string error;
        library_ = os::Library::LoadFile(LibraryFile(), &error);
        ASSERT_TRUE(library_) << error;
        auto reg = library_->Function<DllRegisterServerFn>("DllRegisterServer");
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
        MakeSampleJob(device_.clock(), kSamplePath);
    }
    // Runs while the fixture's members still exist, so COM can drop an unused server before
    // library_ and the temporary folders go.
    void TearDown() override { CoFreeUnusedLibraries(); }

    std::string Value(const std::string& key, const char* name = "")
    {
        auto v = os::UserRegistry().GetValue(key, name);
        return v ? v->data : "<none>";
    }

    // Destruction runs from the last member to the first, so env_ goes before config_, the folder
    // its variable points to.
    testsupport::TempDir config_, out_;
    ostest::ScopedEnv env_;
    Device device_;
    std::unique_ptr<os::Library> library_;
};

}  // namespace

TEST_F(Server, ExportsTheFourEntriesAndNothingElse)
{
    std::istringstream lines(testsupport::commandOutput("nm -D --defined-only '" + LibraryFile().string() + "'"));
    std::set<std::string> exported;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        // nm prints address, kind and name; a line with fewer fields leaves name empty and is
        // skipped.
        fields >> address >> kind >> name;
        if (!name.empty() && name != "_init" && name != "_fini")
            exported.insert(name);
    }
    // Comparing whole sets catches a missing entry as well as an extra one.
    EXPECT_EQ(exported, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                               "DllUnregisterServer"}));
}

TEST_F(Server, RegistersItsClassesAndFiltersAndRemovesThemAgain)
{
    const std::string classes = "Software\\Classes\\";
    const std::string remote = classes + "CLSID\\{B34B1763-82A0-11D5-86C6-0060B0F81A00}";
    EXPECT_EQ(Value(remote), "CePellionJob Class");
    EXPECT_EQ(Value(remote + "\\InprocServer32"), fs::canonical(LibraryFile()).string());
    EXPECT_EQ(Value(remote + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Value(classes + "QuarrInc.PellionJob\\CurVer"), "QuarrInc.PellionJob.1");
    EXPECT_EQ(Value(classes + "CLSID\\{3AED418A-4D3A-11D4-A33D-001083349F2D}"), "PellionGpsPointObservationClass");
    EXPECT_EQ(Value(classes + "CLSID\\{A4BD87F0-E3E8-11D5-A7AA-00606772164E}\\PegasusFilter", "NewExtension"), "kix");
    EXPECT_EQ(Value("Software\\Microsoft\\Windows CE Services\\Filters\\.sta", "DefaultExport"),
              "{A4BD87EF-E3E8-11D5-A7AA-00606772164E}");

    // Another program's filter beside ours stays.
    const std::string other = "Software\\Microsoft\\Windows CE Services\\Filters\\.txt";
    // Planted before unregistering, so the last check can show that only the library's own entries
    // are removed from the shared Filters key.
    ASSERT_TRUE(os::UserRegistry().SetValue(other, "DefaultImport", os::RegValue::Text("Binary Copy")));
    auto unreg = library_->Function<DllRegisterServerFn>("DllUnregisterServer");
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_EQ(Value(remote), "<none>");
    EXPECT_EQ(Value(classes + ".sta"), "<none>");
    EXPECT_EQ(Value("Software\\Microsoft\\Windows CE Services\\Filters\\.sta", "DefaultExport"), "<none>");
    EXPECT_EQ(Value(other, "DefaultImport"), "Binary Copy");
}

TEST_F(Server, CoCreateInstanceGivesTheRemoteAccessThatListsAndTransfers)
{
    com::Ptr<ICePellionJob> access;
    ASSERT_EQ(CoCreateInstance(CLSID_CePellionJob, nullptr, CLSCTX_INPROC_SERVER, IID_ICePellionJob,
                               access.OutVoid()),
              S_OK);
    ASSERT_EQ(access->InitializeConnection(), S_OK);
    com::Bstr folder = com::Bstr::Copy(u"\\My Documents\\Travek Pellion\\*");
    PellionJobList* list = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(access->GetFileList(folder.Get(), &list, &count), S_OK);
    // Fatal, because list[0] is read next and an empty list has no such element.
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(list[0].cFileName, "JOB1.sta");
    // The list is allocated by the callee and belongs to the caller, who frees it with the COM
    // task allocator.
    CoTaskMemFree(list);

    const fs::path out = out_.path() / "JOB1.stx";
    com::Bstr source = com::Bstr::Copy(kSamplePath);
    com::Bstr destination = com::Bstr::Copy(com::Utf8ToWide(out.string()));
    ASSERT_EQ(access->TransferFile(source.Get(), destination.Get()), S_OK);
    EXPECT_EQ(os::ReadWholeFile(out).value_or(""), Utf16File(kSampleXml));

    // library_ and COM work on the same loaded copy: the entry fetched here answers S_FALSE while
    // access holds an object, and S_OK once Reset has released it.
    auto canUnload = library_->Function<DllCanUnloadNowFn>("DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_FALSE);
    access.Reset();
    EXPECT_EQ(canUnload(), S_OK);
}
