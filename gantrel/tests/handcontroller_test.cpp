// The communications library's hand-controller model over the real job
// filter: libgantrel.so found beside the program, created by class id, and
// a job database on the stand-in handheld copied to the PC as its job XML.

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "gantrel/pellionjob.h"
#include "gantrel/tests/jobfixture.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/plainmodel.h"
#include "nerabell/pellion/hand.h"
#include "platform/com/activation.h"
#include "platform/os/atomicfile.h"
#include "platform/os/registry.h"

namespace {

namespace fs = std::filesystem;
using namespace nerabell;

fs::path ProgramFolder()
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    return fs::path(build ? build : ".") / "bin";
}

TEST(HandController, CopiesAJobFromTheHandheldThroughTheRealJobFilter)
{
    testsupport::TempDir config, sync, pc;
    ostest::ScopedEnv env;
    env.Set("XDG_CONFIG_HOME", config.path().c_str());
    gantreltest::Device handheld;
    gantreltest::MakeSampleJob(handheld.clock(), gantreltest::kSamplePath);
    // The synchronisation service is installed.
    std::ofstream(sync.path() / "librapi.so") << "";

    simdev::FakePrompt prompt;
    pellion::PellionHandDevice device{4528, 4529, 4829};
    device.Initialize(nullptr, u"\\Devices");
    device.Advise(&prompt);
    device.SetPlaces({sync.path().string(), ProgramFolder().string()});

    // Not registered yet: the model registers the filter beside it.
    ASSERT_EQ(device.Refresh(), S_OK) << ::testing::PrintToString(prompt.Log());
    EXPECT_TRUE(os::UserRegistry().GetValue(com::ClassKey(CLSID_CePellionJob) + "\\InprocServer32", "").has_value());
    std::map<std::string, com::Ptr<ISystemInfo>> byName;
    for (auto& child : AllChildren(*device.DirectoryFace()))
        byName[nerabell::testing::NameOf(child.Get())] = child;
    ASSERT_EQ(byName.count("JOB1.sta"), 1u);

    com::Ptr<IFileInfoEx> file;
    ASSERT_EQ(byName["JOB1.sta"]->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out())), S_OK);
    const fs::path target = pc.path() / "JOB1.stx";
    ASSERT_EQ(file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), nullptr), S_OK);
    EXPECT_EQ(os::ReadWholeFile(target).value_or(""), gantreltest::Utf16File(gantreltest::kSampleXml));

    file.Reset();
    byName.clear();
    device.Terminate();
    CoFreeUnusedLibraries();
}

}  // namespace
