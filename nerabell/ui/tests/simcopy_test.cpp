// A download from the scripted instrument on a pseudo-terminal into a
// temporary folder, through the copy between panes: the model lists the
// instrument's files, each file object downloads itself, the pane shows
// progress and the estimate and learns the link's figures.

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "nerabell/objects/testing/ackprotocol.h"
#include "nerabell/objects/testing/simdevice.h"
#include "nerabell/objects/tests/simport.h"
#include "nerabell/ui/tests/fakes.h"

namespace {

// The same seed gives the same bytes on each run, since the standard fixes the output of mt19937.
// The bytes cover the full range from 0 to 255, so the link is also tried with zeros and control
// characters.
std::string Bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Reads in binary, so no byte is changed. A file that cannot be opened gives an empty string,
// which then differs from the non-empty contents expected.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The order of the fields matters: devicePane_ is built from model_ and prompt_, and localPane_
// from local_ and prompt_, so those come first and are destroyed last.
class SimCopy : public simdev::testing::SimPortTest {
protected:
    void SetUp() override
    {
        SimPortTest::SetUp();
        MapPort(sim_.PortPath());
        ASSERT_EQ(model_.Initialize(nullptr, u"\\Devices"), S_OK);
        model_.Advise(&prompt_);
        devicePane_.transfer.LoadDeviceSettings();  // as the pane does when it shows a device
        model_.SetPort(kCom);                       // as the settings dialog would
    }
    void TearDown() override
    {
        // The link is closed while the model still has its prompt. Then the prompt is taken away,
        // and only then is the model ended, all before the base fixture goes.
        model_.Disconnect();
        model_.Advise(nullptr);
        model_.Terminate();
        SimPortTest::TearDown();
    }

    simdev::SimDevice sim_;
    simdev::SimModel model_;
    fakes::Prompt prompt_;
    fakes::Directory local_;
    fakes::Pane devicePane_{model_.DeviceFace(), prompt_, false};
    fakes::Pane localPane_{&local_, prompt_, true};
    testsupport::TempDir destination_;
};

TEST_F(SimCopy, DownloadsIntoAFolderWithProgressAndEstimate)
{
    const std::string first = Bytes(3000, 1), second = Bytes(5000, 2);
    sim_.AddFile("FIRST.DAT", first);
    sim_.AddFile("SECOND.DAT", second);

    std::vector<com::Ptr<ISystemInfo>> files;
    ASSERT_EQ(model_.BeginEnum(), S_OK);
    // The enumeration ends at the first failing Next, so the end of the list and an error look
    // alike here; the check for two files tells them apart.
    for (com::Ptr<ISystemInfo> child; SUCCEEDED(model_.Next(child.Out()));)
        files.push_back(child);
    model_.EndEnum();
    ASSERT_EQ(files.size(), 2u);
    // The pane is given bare pointers. The files vector holds the references and has to outlive
    // the copy.
    for (const auto& f : files)
        devicePane_.selected.push_back(f.Get());

    std::vector<ULONG> reported;
    // Notes each byte count and passes it on, so the pane's own bar and estimate go on working
    // during the copy.
    class Recorder final : public IProgress {
    public:
        Recorder(IProgress* pane, std::vector<ULONG>& seen) : pane_(pane), seen_(seen) {}
        HRESULT QueryInterface(REFIID, void** o) override { return *o = nullptr, E_NOINTERFACE; }
        // The recorder lives on the stack for one file's copy, so counting is a formality and
        // nothing is ever deleted through it.
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT OnProgress(ULONG bytes) override
        {
            seen_.push_back(bytes);
            return pane_->OnProgress(bytes);
        }

    private:
        IProgress* pane_;
        std::vector<ULONG>& seen_;
    };
    // Plays the part of the destination folder: it names the target after the source object and
    // lets that object download itself. An object without IFileInfoEx or without a name fails the
    // copy.
    local_.copy = [&](ISystemInfo* object, IProgress* progress) {
        auto file = com::Ptr<ISystemInfo>::Share(object).Query<IFileInfoEx>(IID_IFileInfoEx);
        com::Bstr name;
        if (!file || FAILED(object->GetName(name.Out())))
            return E_FAIL;
        Recorder recorder(progress, reported);
        auto path = com::Utf8ToWide((destination_.path() / name.Utf8()).string());
        return file->CopyToEx(path.c_str(), &recorder);
    };
    ASSERT_EQ(localPane_.transfer.CopyFrom(devicePane_.transfer), S_OK);

    EXPECT_EQ(ReadFile(destination_.path() / "FIRST.DAT"), first);
    EXPECT_EQ(ReadFile(destination_.path() / "SECOND.DAT"), second);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 3000u) << "the last file listed first: the model lists newest first";
    ASSERT_GE(prompt_.items.size(), 1u);
    const auto& estimates = prompt_.items[0];
    // Guards the index 1 used below as well as the number of estimates.
    ASSERT_GE(estimates.size(), 3u) << "one estimate before each file";
    // 8,000 bytes at 38400 baud (the model's default) and one more file after the first.
    EXPECT_NE(estimates[1].find("Remaining = 5 Seconds."), std::string::npos) << estimates[1];
    EXPECT_EQ(prompt_.depth, 0);

    // Leaving the device saves what the copy learnt under its link.
    devicePane_.transfer.SaveDeviceSettings();
    com::Bstr modelName;
    model_.GetName(modelName.Out());
    // What was learnt is kept under the model's name and then the baud rate, so figures for
    // different speeds do not mix.
    auto byte = os::UserRegistry().GetValue("Software\\TRAVEK\\Nerabell v3\\" + modelName.Utf8() + "\\38400", "Byte");
    ASSERT_TRUE(byte);
    EXPECT_GT(std::stod(byte->data), 0.0);
    // The point and ten digits after it make 11 characters.
    EXPECT_EQ(byte->data.size() - byte->data.find('.'), 11u) << "ten decimals: " << byte->data;
}

}  // namespace
