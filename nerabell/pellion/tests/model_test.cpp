// The Pellion receiver models against the simulated receiver over a
// pseudo-terminal: listing, download, delete, erase and status.

#include <set>

#include "nerabell/pellion/tests/pelliontest.h"
#include "nerabell/objects/testing/plainmodel.h"

namespace pelliontest {
namespace {

using nerabell::testing::NameOf;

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
        const std::string site = nerabell::pellion::testing::ReceiverFile({NewFrame(23, 30)}, CommonHeader(), 0);
        sim.AddFile("SITE0001", site);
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
            com::Ptr<ISystemInfo> child;
            ASSERT_EQ(device.FindChild(u"SITE0001.plq", child.Out()), S_OK);
            com::Ptr<IFileInfoEx> file;
            child->QueryInterface(IID_IFileInfoEx, reinterpret_cast<void**>(file.Out()));
            ASSERT_EQ(file->CopyToEx(com::Utf8ToWide(target.string()).c_str(), nullptr), S_OK);
        }
        const std::string local = ReadBytes(target);
        EXPECT_EQ(local.size(), site.size() - 19);
        EXPECT_EQ(local.substr(0, 16), "Pellion raw data");
        EXPECT_EQ(local.substr(162), Sealed(NewFrame(23, 30)));
        EXPECT_EQ(sim.Modes(), (std::vector<int>{2, 1, 0, 0, 3}));

        // Delete: AB.plq goes out under the name AB.
        {
            com::Ptr<ISystemInfo> child;
            ASSERT_EQ(device.FindChild(u"AB.plq", child.Out()), S_OK);
            ISystemInfo* list[] = {child.Get()};
            EXPECT_EQ(device.DeleteChildren(list, 1), S_OK);
        }
        EXPECT_FALSE(sim.FindFile("AB"));
        EXPECT_EQ(Names(List()), (std::set<std::string>{"SITE0001.plq", "ABCDEFGH.plq"}));

        // Status: the summary and the identity of the connection.
        const PellionStatus status = device.ReadStatus();
        EXPECT_EQ(status.files, 2u);
        EXPECT_EQ(status.used, site.size() + 18);
        EXPECT_EQ(status.total, status.used + 1'000'000u);
        EXPECT_EQ(status.productId, "PLR");
        EXPECT_EQ(status.serialNumber, "PLR20071234");
        EXPECT_EQ(status.firmware, "2A7");

        // Erase all: the memory is empty and so is the listing.
        EXPECT_EQ(device.DeleteAll(), S_OK);
        EXPECT_TRUE(sim.Files().empty());
        EXPECT_TRUE(List().empty());

        device.Terminate();
        EXPECT_FALSE(sim.PoweredOff());  // never above 19200
        device_.reset();
        sim_.reset();
    }
}

}  // namespace
}  // namespace pelliontest
