// The Pellion receiver models against the simulated receiver over a
// pseudo-terminal: listing, download, delete, erase and status.

#include <set>

#include "platform/irda/irda.h"
#include "platform/irda/testing/simbackend.h"

#include "nerabell/pellion/tests/pelliontest.h"
#include "nerabell/objects/testing/plainmodel.h"

namespace pelliontest {
namespace {

using nerabell::testing::NameOf;

// Runs a PellionDevice against a simulated receiver and compares what the model reports with what
// the simulator holds or has recorded. A test normally starts the simulator, which maps its
// pseudo-terminal to the COM port, then starts a model on that port and works through the model's
// interfaces. The infrared tests put a simulated backend under the infrared library instead, and
// must remove the model, the library and the backend in that order. The status texts are checked
// on a filled-in structure with no device at all. Listings are compared as sets of names, so their
// order does not matter.
std::set<std::string> Names(const std::vector<com::Ptr<ISystemInfo>>& children)
{
    std::set<std::string> names;
    for (const auto& c : children)
        names.insert(NameOf(c.Get()));
    return names;
}

TEST_F(PellionTest, EachModelListsDownloadsDeletesErasesAndReportsStatus)
{
    struct Row {
        int32_t nameId;
        const char* name;
    } rows[] = {{4526, "Pellion Receiver"}, {4518, "Tavarin 31Q"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimPellion::Config config;
        config.options.baud = 9600;
        SimPellion& sim = StartSim(config);
        // One 30-byte frame with the description ahead of it. Sealed, the frame is 32 bytes, and
        // the whole file comes to 213.
        const std::string site = nerabell::pellion::testing::ReceiverFile({NewFrame(23, 30)}, CommonHeader(), 0);
        sim.AddFile("SITE0001", site);
        // Shorter than the 19 bytes taken off each size, so the listed size has to stop at 0 and
        // not wrap around.
        sim.AddFile("ABCDEFGH", std::string(18, 'x'), 0x00);
        sim.AddFile("AB", std::string(400, 'y'));
        sim.SetFileTime("SITE0001", 1500, 3600);
        PellionDevice& device = StartModel(SerialWord(), row.nameId);
        com::Bstr name;
        device.GetName(name.Out());
        EXPECT_EQ(name.Utf8(), row.name);

        // List: every file with ".plq", its size less 19, its time.
        auto children = List();
        EXPECT_EQ(Names(children), (std::set<std::string>{"SITE0001.plq", "ABCDEFGH.plq", "AB.plq"}));
        for (const auto& c : children) {
            com::Ptr<IFileInfo> file;
            ASSERT_EQ(c->QueryInterface(IID_IFileInfo, reinterpret_cast<void**>(file.Out())), S_OK);
            ULONG size = 0;
            file->GetSize(&size);
            // Starts at -1 so that a call which leaves it untouched cannot pass for the attribute
            // value 0.
            int32_t attributes = -1;
            file->GetAttributes(&attributes);
            const std::string n = NameOf(c.Get());
            if (n == "ABCDEFGH.plq") {
                EXPECT_EQ(size, 0u);  // 18 bytes on the receiver
                EXPECT_EQ(attributes, 0);
            } else if (n == "SITE0001.plq") {
                EXPECT_EQ(size, site.size() - 19);
                EXPECT_EQ(attributes, 0x20);
                SYSTEMTIME t{};
                file->GetModifiedTime(&t);
                EXPECT_EQ(t.wYear, 2008);  // week 1500 began 6 October 2008
                EXPECT_EQ(t.wMonth, 10);
            }
        }

        // Download: the local file holds the header and the frames.
        const auto target = dir_ / "SITE0001.plq";
        {
            // The block releases the child and its file interface before the model is terminated
            // further down.
            com::Ptr<ISystemInfo> child;
            ASSERT_EQ(device.FindChild(u"SITE0001.plq", child.Out()), S_OK);
            com::Ptr<IFileInfoEx> file;
            child->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out()));
            ASSERT_EQ(file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), nullptr), S_OK);
        }
        const std::string local = ReadBytes(target);
        // 213 - 19 = 194, which is the 160-byte header, its 2-byte sum and the 32-byte sealed
        // frame.
        EXPECT_EQ(local.size(), site.size() - 19);
        EXPECT_EQ(local.substr(0, 16), "Pellion raw data");
        EXPECT_EQ(local.substr(162), Sealed(NewFrame(23, 30)));
        // Compared before the delete, so the sequence covers connecting, listing and downloading
        // and nothing later. Both the order and the number of entries must match.
        EXPECT_EQ(sim.Modes(), (std::vector<int>{2, 1, 0, 0, 3}));

        // Delete: AB.plq goes out under the name AB.
        {
            com::Ptr<ISystemInfo> child;
            ASSERT_EQ(device.FindChild(u"AB.plq", child.Out()), S_OK);
            // The array borrows the pointer; child keeps the object alive during the call.
            ISystemInfo* list[] = {child.Get()};
            EXPECT_EQ(device.DeleteChildren(list, 1), S_OK);
        }
        // Looked up without the extension, which exists on the model's side of the link and not on
        // the receiver.
        EXPECT_FALSE(sim.FindFile("AB"));
        EXPECT_EQ(Names(List()), (std::set<std::string>{"SITE0001.plq", "ABCDEFGH.plq"}));

        // Status: the summary and the identity of the connection.
        const PellionStatus status = device.ReadStatus();
        EXPECT_EQ(status.files, 2u);
        // 213 + 18 = 231: the 400 bytes of the deleted file no longer count. The total adds the
        // free million, giving 1000231.
        EXPECT_EQ(status.used, site.size() + 18);
        EXPECT_EQ(status.total, status.used + 1'000'000u);
        EXPECT_EQ(status.productId, "PLR");
        EXPECT_EQ(status.serialNumber, "PLR20071234");
        EXPECT_EQ(status.firmware, "2A7");
        const auto texts = StatusTexts(status);
        // The texts follow a fixed field order in which 3 is the used memory, 5 the total and 6
        // the number of files.
        EXPECT_EQ(texts[3], std::to_string(site.size() + 18) + " bytes");
        EXPECT_EQ(texts[5], std::to_string(site.size() + 18 + 1'000'000) + " bytes");
        EXPECT_EQ(texts[6], "2");

        // Erase all: the memory is empty and so is the listing.
        EXPECT_EQ(device.DeleteAll(), S_OK);
        // Looked at on both sides, since an empty listing alone would not show that the receiver's
        // files are gone.
        EXPECT_TRUE(sim.Files().empty());
        EXPECT_TRUE(List().empty());

        device.Terminate();
        EXPECT_FALSE(sim.PoweredOff());  // never above 19200
        // The model goes before the simulator it talks to. The next row's StartSim replaces sim_
        // before StartModel replaces device_, so a model left here would outlive its receiver.
        device_.reset();
        sim_.reset();
    }
}

}  // namespace
}  // namespace pelliontest

namespace pelliontest {
namespace {

// The status window's fields are formatted through their own texts, which
// come from outside the program: only the one conversion a field takes is
// honoured, and anything else is shown as it stands.
TEST(StatusTexts, EachFieldTakesOnlyItsOwnConversion)
{
    PellionStatus status;
    status.productId = "PLR";
    status.serialNumber = "PLR20071234";
    status.firmware = "2A7";
    // Above 2147483647, so a %d taken literally as a signed int would print a negative number.
    status.used = 3'000'000'000u;  // beyond a signed int
    status.free = 1'000'000;
    status.total = 3'001'000'000u;
    status.files = 7;
    // Fields 0 to 2 are texts and take %s; fields 3 to 6 are numbers and take %d, %i or %u. The
    // cut to 50 characters applies to the format, before any conversion: 48 dashes and %d just fit
    // and print the 7, while 49 dashes and %d make 51, so the d is lost and the bare percent sign
    // is shown.
    struct Case {
        size_t field;
        std::string format, text;
    } cases[] = {
        {0, "%s", "PLR"},
        {0, "Id %s!", "Id PLR!"},
        {0, "%-6s|", "PLR   |"},
        {0, "%6s|", "   PLR|"},
        {0, "100%% %s", "100% PLR"},
        {0, "no conversion", "no conversion"},
        {1, "%s%s", "%s%s"},          // a second conversion has no value
        {1, "%d", "%d"},              // a number's conversion on a text
        {2, "%n", "%n"},              // writes to memory in printf
        {2, "%.100000s", "%.100000s"},
        {2, "%s %", "%s %"},          // a lone percent at the end
        {3, "%d bytes", "3000000000 bytes"},
        {3, "%u", "3000000000"},
        {4, "%012d", "000001000000"},
        {4, "%-9i|", "1000000  |"},
        {4, "%s bytes", "%s bytes"},  // a text's conversion on a number
        {4, "%x", "%x"},
        {4, "%lld", "%lld"},
        {4, "%999d", "%999d"},        // a width of three digits
        {4, "%*d", "%*d"},
        {5, "%d bytes", "3001000000 bytes"},
        {6, "%d", "7"},
        {6, std::string(48, '-') + "%d", std::string(48, '-') + "7"},
        {6, std::string(49, '-') + "%d", std::string(49, '-') + "%"},  // cut to 50 characters
        {6, std::string(48, '-') + "\xC3\xA9%d", std::string(48, '-') + "\xC3\xA9%"},  // characters, not bytes
    };
    for (const auto& c : cases) {
        // Starting from the defaults for each case keeps one odd format from affecting the next.
        StatusFormats formats = DefaultStatusFormats();
        formats[c.field] = c.format;
        EXPECT_EQ(StatusTexts(status, formats)[c.field], c.text) << c.field << ": " << c.format;
    }
    EXPECT_EQ(StatusTexts(status), (std::array<std::string, 7>{"PLR", "PLR20071234", "2A7", "3000000000 bytes",
                                                               "1000000 bytes", "3001000000 bytes", "7"}));
}

TEST_F(PellionTest, AnEraseWithoutCompletionFailsAfterItsWait)
{
    SimPellion::Config config;
    config.options.baud = 9600;
    // The simulator keeps quiet about the erase, so the model can end the operation only by
    // running out of time.
    config.answerErase = false;
    SimPellion& sim = StartSim(config);
    sim.AddFile("A", "x");
    // Lets the long wait pass on the manual clock, which first waits for the simulator to fall
    // quiet so that no answer is overtaken by the time.
    UseManualClock();
    PellionDevice& device = StartModel();
    ASSERT_EQ(device.Connect(), S_OK);
    // Taken after the connection is made, so the bounds below measure the erase alone.
    const auto start = clock_.Monotonic();
    EXPECT_EQ(device.DeleteAll(), E_FAIL);
    EXPECT_GT(clock_.Monotonic() - start, std::chrono::seconds(85));
    EXPECT_LT(clock_.Monotonic() - start, std::chrono::seconds(95));
    const auto bars = prompt_.ProgressValues();
    ASSERT_FALSE(bars.empty());
    // The progress display must have moved most of the way during the wait, not just at a
    // completion that never comes.
    EXPECT_GE(bars.back(), 80);
}

TEST_F(PellionTest, AFailedConnectionIsTriedAgainNextTime)
{
    SimPellion::Config config;
    config.options.baud = 9600;
    SimPellion& sim = StartSim(config);
    // Replaces the mapping StartSim has just made, so the model finds no port to open.
    MapPort("/nonexistent/tty");
    PellionDevice& device = StartModel();
    EXPECT_TRUE(FAILED(device.Connect()));
    // Enumerating needs a connection too, so it fails as well while the port is missing.
    EXPECT_TRUE(FAILED(device.BeginEnum()));
    // The same model is kept: its earlier failures must not be remembered, and the next Connect
    // has to open the port afresh.
    MapPort(sim.PortPath());
    EXPECT_EQ(device.Connect(), S_OK);
    EXPECT_EQ(device.ReadStatus().productId, "PLR");
}

TEST_F(PellionTest, TheRateSearchFindsAReceiverThatHearsAtOneRateOnly)
{
    SimPellion::Config config;
    config.options.baud = 4800;  // the 54th rate tried
    SimPellion& sim = StartSim(config);
    // The search waits in vain at one rate after another; on this clock those waits take hardly
    // any real time.
    UseManualClock();
    PellionDevice& device = StartModel();
    ASSERT_EQ(device.Connect(), S_OK);
    EXPECT_GT(sim.Noise(), 0u);  // the rates tried before were never heard
    // Once found at 4800, the receiver is told to change just once, to the 9600 that the default
    // SerialWord selects.
    EXPECT_EQ(sim.RateChanges(), (std::vector<uint32_t>{9600}));
    EXPECT_EQ(device.ReadStatus().serialNumber, "PLR20071234");
}

TEST_F(PellionTest, ListsAndDownloadsOverTheInfraredLink)
{
    auto backend = std::make_shared<irda::testing::SimBackend>();
    backend->AddDevice({{1, 2, 3, 4}, "Other", {"GPS RECEIVER"}});
    // Both devices offer the same service, and the wrong one was added first, so the model has to
    // choose by device name.
    backend->AddDevice({{5, 6, 7, 8}, "MSD receiver", {"GPS RECEIVER"}});
    // Installed before the library starts and removed after it has ended, so the library never
    // runs without it.
    irda::SetIrdaBackend(backend);
    ASSERT_EQ(irda::IrdaLibInit(), irda::kIrdaOk);
    {
        // The block ends the bridge, which was given a reference to the backend, before the
        // library is shut down.
        SimPellion& sim = StartSim({});  // hears at any rate
        // The description comes after the first of two frames. The download must take it out and
        // join the frames in their original order.
        const std::string site =
            nerabell::pellion::testing::ReceiverFile({NewFrame(23, 30), NewFrame(20, 12)}, CommonHeader(), 1);
        sim.AddFile("SITE", site);
        nerabell::pellion::testing::IrdaBridge bridge(*backend, sim.PortPath());
        PellionDevice& device = StartModel(0x42A10);
        ASSERT_EQ(device.SetIrdaDevice(u"MSD receiver"), S_OK);
        const auto children = List();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(NameOf(children[0].Get()), "SITE.plq");
        com::Ptr<IFileInfoEx> file;
        children[0]->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out()));
        const auto target = dir_ / "SITE.plq";
        ASSERT_EQ(file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), nullptr), S_OK);
        const std::string local = ReadBytes(target);
        EXPECT_EQ(local.size(), site.size() - 19);
        EXPECT_EQ(local.substr(162), Sealed(NewFrame(23, 30)) + Sealed(NewFrame(20, 12)));
        device.Terminate();
        device_.reset();
    }
    irda::IrdaLibTerm();
    irda::SetIrdaBackend(nullptr);
}

TEST_F(PellionTest, AnInfraredDeviceOutOfRangeIsSearchedForAndNotFound)
{
    auto backend = std::make_shared<irda::testing::SimBackend>();
    // Offers the right service under another name, so a search that matched on the service alone
    // would wrongly succeed.
    backend->AddDevice({{1, 2, 3, 4}, "Other", {"GPS RECEIVER"}});
    irda::SetIrdaBackend(backend);
    ASSERT_EQ(irda::IrdaLibInit(), irda::kIrdaOk);
    // Set directly, since there is no simulator to settle before time moves.
    os::SetClock(&clock_);
    PellionDevice& device = StartModel(0x42A10);
    device.SetIrdaDevice(u"MSD receiver");
    const auto start = clock_.Monotonic();
    EXPECT_EQ(device.Connect(), E_FAIL);
    // The device has to be looked for over a span of at least 19 seconds, not given up after one
    // look.
    EXPECT_GE(clock_.Monotonic() - start, std::chrono::seconds(19));
    // Done here because TearDown runs after the test body, when the library and the backend would
    // already be gone.
    device.Terminate();
    device_.reset();
    irda::IrdaLibTerm();
    irda::SetIrdaBackend(nullptr);
}

TEST_F(PellionTest, TheInfraredFaceChoosesAndChecksTheDevice)
{
    PellionDevice& device = StartModel(0x42A10);
    com::Ptr<IIrDAInfoEx> irda;
    ASSERT_EQ(device.QueryInterface(IID_IIrDAInfoEx, reinterpret_cast<void**>(irda.Out())), S_OK);
    com::Bstr name;
    irda->GetIrdaDeviceName(name.Out());
    // Read before any device is chosen, so this is the model's default.
    EXPECT_EQ(name.Utf8(), "GPS RECEIVER");
    // The match is on the start of the name and respects case: "MSD 200" and "MTV" pass, while
    // "MS" is too short and "msd" fails on case alone.
    const std::pair<const char16_t*, HRESULT> checks[] = {
        {u"MSD 200", S_OK}, {u"MTV", S_OK}, {u"MS", E_FAIL}, {u"msd", E_FAIL}, {u"", E_FAIL}};
    for (const auto& [n, hr] : checks)
        EXPECT_EQ(irda->CheckIrdaDevice(n), hr);
    EXPECT_EQ(irda->SetIrdaDevice(u""), E_FAIL);
    EXPECT_EQ(irda->SetIrdaDevice(u"MSD receiver with a long name"), S_OK);
    irda->GetIrdaDevice(name.Out());
    // The 29-character name is accepted but cut to its first 22 characters.
    EXPECT_EQ(name.Utf8(), "MSD receiver with a lo");
    int32_t flags = 0;
    irda->GetFlags(&flags);  // the model's own answers through this face
    EXPECT_EQ(flags, 0xA72);
}

}  // namespace
}  // namespace pelliontest
