// The DWQ reader models against the simulated reader over a pseudo-terminal:
// every operation of each model, a cancel, the DOS card's block traffic.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "nerabell/core/selectedfiles.h"
#include "nerabell/doscard/imagefile.h"
#include "nerabell/dwq/cardblockdevice.h"
#include "nerabell/dwq/carddialogs.h"
#include "nerabell/dwq/cardmodels.h"
#include "nerabell/dwq/tests/cardlink.h"
#include "nerabell/objects/promptgroup.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/qnt/testing/qntrecords.h"
#include "platform/com/bstr.h"

namespace {

namespace fs = std::filesystem;
using dwqsim::SimReader;
using dwqtest::Records;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names of a model's children, in the pane's order.
template <class Model>
std::vector<std::string> Children(Model& model) {
    std::vector<std::string> names;
    if (FAILED(model.BeginEnum()))
        return {"<failed>"};
    for (;;) {
        com::Ptr<ISystemInfo> child;
        if (model.Next(child.Out()) != S_OK || !child)
            break;
        BSTR name = nullptr;
        child->GetName(&name);
        names.push_back(com::WideToUtf8(name));
        SysFreeString(name);
    }
    model.EndEnum();
    std::sort(names.begin(), names.end());
    return names;
}

template <class Model>
com::Ptr<ISystemInfo> Child(Model& model, const std::string& name) {
    com::Ptr<ISystemInfo> child;
    const std::u16string wide = com::Utf8ToWide(name);
    model.FindChild(wide.c_str(), child.Out());
    return child;
}

// A PC file as the PC pane hands it to a model's copy.
class PcFile final : public ISystemInfo {
public:
    explicit PcFile(std::string path) : path_(std::move(path)) {}
    HRESULT QueryInterface(REFIID, void** object) override { return *object = nullptr, E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0, S_OK; }
    HRESULT GetName(BSTR* name) override { return *name = com::Bstr::Copy(com::Utf8ToWide(path_)).Detach(), S_OK; }
    HRESULT GetPath(BSTR* path) override { return *path = com::Bstr::Copy(com::Utf8ToWide(path_)).Detach(), S_OK; }
    HRESULT GetIcon(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAttributes(int32_t*) override { return E_NOTIMPL; }
    HRESULT SetName(LPCOLESTR) override { return E_NOTIMPL; }

private:
    std::string path_;
};

HRESULT CopyOut(ISystemInfo* child, const std::string& to) {
    com::Ptr<IFileInfoEx> file;
    if (FAILED(child->QueryInterface(IID_IFileInfoEx, file.OutVoid())))
        return E_NOINTERFACE;
    const std::u16string wide = com::Utf8ToWide(to);
    return file->CopyToEx(wide.c_str(), nullptr);
}

class CardModels : public dwqtest::CardLinkTest {
protected:
    std::string Local(const std::string& name, const std::string& bytes) {
        const std::string path = (fs::path(dir_.path()) / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Out(const std::string& name) { return (fs::path(dir_.path()) / name).string(); }
    template <class Model>
    void Prepare(Model& model) {
        ASSERT_EQ(model.Initialize(nullptr, u"\\Devices"), S_OK);
        model.SetPort(kCom);
        model.Advise(&prompt_);
    }
    // Presses a button of the format question once it is shown.
    std::thread PressWhenAsked(const std::string& caption, int32_t value) {
        return std::thread([this, caption, value] {
            while (prompt_.Lines("AddButton " + caption + " " + std::to_string(value)).empty())
                std::this_thread::yield();
            prompt_.Press(value);
        });
    }

    testsupport::TempDir dir_;
    simdev::FakePrompt prompt_;
};

TEST_F(CardModels, Dwq1ReaderOperations) {
    SimReader::Card card;
    card.format = 'F';
    StartReader(card);
    std::string data = Records({"LINE1", "LINE2"});
    data.back() = '\x03';  // the end of the data
    sim_->SetSequential(data);
    dwq::DWQ1Device model;
    Prepare(model);
    EXPECT_EQ(model.Connect(), S_OK);
    int32_t flags = 0;
    model.GetFlags(&flags);
    EXPECT_EQ(flags, 0x1970);

    // List: always the one file.
    EXPECT_EQ(Children(model), std::vector<std::string>{"DWQ1 File.DWQ"});
    // Download: one line per record, ending CR LF.
    auto file = Child(model, "DWQ1 File.DWQ");
    ASSERT_TRUE(file);
    ASSERT_EQ(CopyOut(file.Get(), Out("card.dwq")), S_OK);
    EXPECT_EQ(Slurp(Out("card.dwq")), "LINE1\r\nLINE2\r\n");
    // Upload onto a card with data: Overwrite clears first; lines keep
    // every character (an unterminated last line too).
    prompt_.AnswerRuns({4});
    PcFile upload(Local("up.dwq", "AB\r\nCD\nEF"));
    ASSERT_EQ(model.Copy(&upload), S_OK);
    EXPECT_EQ(sim_->Sequential(), Records({"AB", "CD", "EF"}));
    // Append sends no clear.
    prompt_.AnswerRuns({3});
    sim_->ResetCounts();
    ASSERT_EQ(model.Copy(&upload), S_OK);
    EXPECT_EQ(sim_->Count("SRC"), 0);
    EXPECT_EQ(sim_->Sequential(), Records({"AB", "CD", "EF", "AB", "CD", "EF"}));
    // Protect, enable, status; delete is not offered.
    EXPECT_EQ(model.WriteProtect(), S_OK);
    EXPECT_TRUE(sim_->WriteProtected());
    EXPECT_EQ(model.WriteEnable(), S_OK);
    EXPECT_FALSE(sim_->WriteProtected());
    EXPECT_EQ(model.ShowStatus(), S_OK);
    EXPECT_FALSE(prompt_.Lines("SetItemText").empty());
    EXPECT_NE(prompt_.Log().end(), std::find_if(prompt_.Log().begin(), prompt_.Log().end(), [](const std::string& l) {
                  return l.find("Card Reader: DWQ1") != std::string::npos;
              }));
    ISystemInfo* none[] = {file.Get()};
    EXPECT_EQ(model.DeleteChildren(none, 1), E_FAIL);
    file = com::Ptr<ISystemInfo>();
    model.Terminate();
}

TEST_F(CardModels, Dwq2FileCardOperations) {
    StartReader(SimReader::Card{});
    sim_->AddFile("JOB****A", Records({"HELLO"}));
    // A QNT stream that carries its site record comes back as it is.
    const std::string qnt = nerabell::qnttest::QntRecord(2, 0x21) + nerabell::qnttest::QntRecord(nerabell::kQntStaticList) +
                            nerabell::qnttest::QntPhaseRecord(1500, 100);
    sim_->AddFile("SITE***Z", qnt);
    dwq::DWQ2Device model;
    Prepare(model);
    ASSERT_EQ(model.Connect(), S_OK);
    EXPECT_EQ(model.Manager(), nullptr);  // no DOS file system: file-card mode
    EXPECT_EQ(Children(model), (std::vector<std::string>{"JOB.DWQ", "SITE.QNT"}));

    // Download under another PC name still reads the object's card file.
    ASSERT_EQ(CopyOut(Child(model, "SITE.QNT").Get(), Out("renamed.qnt")), S_OK);
    EXPECT_EQ(Slurp(Out("renamed.qnt")), qnt);
    ASSERT_EQ(CopyOut(Child(model, "JOB.DWQ").Get(), Out("job.dwq")), S_OK);
    EXPECT_EQ(Slurp(Out("job.dwq")), "HELLO\r\n");

    // Upload of an extension the card does not know: OK sends it as .PLK.
    PcFile upload(Local("notes.txt", std::string(600, 'n')));
    prompt_.AnswerRuns({0});
    ASSERT_EQ(model.Copy(&upload), S_OK);
    EXPECT_EQ(sim_->FindFile("NOTES**P")->bytes, std::string(600, 'n'));
    model.Refresh();
    EXPECT_EQ(Children(model), (std::vector<std::string>{"JOB.DWQ", "NOTES.PLK", "SITE.QNT"}));

    // Rename and delete.
    const std::u16string base = u"BASE.QNT";
    EXPECT_EQ(Child(model, "SITE.QNT")->SetName(base.c_str()), S_OK);
    EXPECT_TRUE(sim_->FindFile("BASE***Z"));
    com::Ptr<ISystemInfo> job = Child(model, "JOB.DWQ");
    ISystemInfo* doomed[] = {job.Get()};
    EXPECT_EQ(model.DeleteChildren(doomed, 1), S_OK);
    EXPECT_FALSE(sim_->FindFile("JOB****A"));
    // A delete the card refuses fails the operation.
    EXPECT_EQ(model.DeleteChildren(doomed, 1), E_FAIL);

    // Protection, status, format with the file-card choice.
    EXPECT_EQ(model.WriteProtect(), S_OK);
    EXPECT_TRUE(sim_->WriteProtected());
    EXPECT_EQ(model.WriteEnable(), S_OK);
    EXPECT_EQ(model.ShowStatus(), S_OK);
    std::thread press = PressWhenAsked("DWQ2", dwq::DWQUtilDlg::kChoiceFile);
    EXPECT_EQ(model.DeleteAll(), S_OK);
    press.join();
    EXPECT_TRUE(sim_->Files().empty());
    double rate = 0, perFile = 0;
    EXPECT_EQ(model.GetReceiveTiming(19200, &rate, &perFile), E_FAIL);
    EXPECT_EQ(model.GetReceiveTiming(38400, &rate, &perFile), S_OK);
    EXPECT_EQ(rate, 14415.0);
    EXPECT_EQ(perFile, 2298.0);
    // The figures reach the window through the reader's IDeviceInfoEx face,
    // which is the reader in every other respect.
    com::Ptr<IDeviceInfoEx> timing;
    ASSERT_EQ(model.QueryInterface(IID_IDeviceInfoEx, timing.OutVoid()), S_OK);
    rate = perFile = 0;
    EXPECT_EQ(timing->GetReceiveTiming(38400, &rate, nullptr), S_OK);
    EXPECT_EQ(rate, 14415.0);
    EXPECT_EQ(timing->GetReceiveTiming(38400, nullptr, &perFile), S_OK);
    EXPECT_EQ(perFile, 2298.0);
    EXPECT_EQ(timing->GetReceiveTiming(9600, &rate, &perFile), E_FAIL);
    EXPECT_EQ(timing->GetSendTiming(38400, &rate, &perFile), E_NOTIMPL);
    int32_t caps = 0, flags = 0;
    EXPECT_EQ(timing->GetCommCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, 0x83FFF);
    EXPECT_EQ(timing->GetFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0x1B78);
    com::Ptr<IUnknown> viaFace, viaModel;
    ASSERT_EQ(timing->QueryInterface(IID_IUnknown, viaFace.OutVoid()), S_OK);
    ASSERT_EQ(model.QueryInterface(IID_IUnknown, viaModel.OutVoid()), S_OK);
    EXPECT_EQ(viaFace.Get(), viaModel.Get()) << "one object";
    viaFace = com::Ptr<IUnknown>();
    viaModel = com::Ptr<IUnknown>();
    timing = com::Ptr<IDeviceInfoEx>();
    job = com::Ptr<ISystemInfo>();
    model.Terminate();
}

TEST_F(CardModels, Dwq2QntStreamsBecomeRecordsWithASiteRecord) {
    using nerabell::qnttest::QntPhaseRecord;
    using nerabell::qnttest::QntRecord;
    const std::string noSite =
        QntRecord(2) + QntPhaseRecord(1024, 0) + QntPhaseRecord(1024, 15) + QntPhaseRecord(1024, 3600);
    const std::string records = QntRecord(2) + QntPhaseRecord(1024, 0) + QntPhaseRecord(1024, 15) +
                                QntRecord(nerabell::kQntStaticList) + QntPhaseRecord(1024, 30);
    const std::string damaged = records + std::string(40, 'q') + QntPhaseRecord(1024, 45);
    struct Case {
        const char* name;
        std::string card;
        std::deque<HRESULT> answers;  // to the questions, in order
        HRESULT result;
        size_t size;  // of the file kept (0: none)
        const char* question;
        bool dummySite = true;  // the file kept ends with one
    } cases[] = {
        {"no site: a dummy one is added", noSite, {nerabell::kAnswerOk}, S_OK,
         noSite.size() + nerabell::kQntSiteRecordLength, "Should I add a dummy site?"},
        {"no site, the dummy declined", noSite, {nerabell::kAnswerCancel}, E_FAIL, 0, "Should I add a dummy site?"},
        {"bad data, not kept", damaged, {nerabell::kAnswerNo}, E_FAIL, 0, "Bad Data encountered."},
        // Kept: the records before it, and no more.
        {"bad data, kept", damaged, {nerabell::kAnswerYes}, S_OK, records.size(), "Bad Data encountered.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartReader(SimReader::Card{});
        sim_->AddFile("SITE***Z", c.card);
        dwq::DWQ2Device model;
        Prepare(model);
        ASSERT_EQ(model.Connect(), S_OK);
        prompt_.AnswerRuns(c.answers);
        const std::string out = Out(std::string(c.name) + ".qnt");
        EXPECT_EQ(CopyOut(Child(model, "SITE.QNT").Get(), out), c.result);
        EXPECT_TRUE(prompt_.Logged(c.question));
        if (c.size && !c.dummySite) {
            EXPECT_EQ(Slurp(out), records);
        } else if (c.size) {
            const std::string kept = Slurp(out);
            ASSERT_EQ(kept.size(), c.size);
            EXPECT_EQ(kept.substr(0, c.card.size()), c.card);
            EXPECT_EQ(kept.substr(c.card.size() + 2, 16), "Missed_Site_Info");
        } else {
            EXPECT_FALSE(fs::exists(out)) << "nothing under the PC name";
        }
        model.Terminate();
    }
}

TEST_F(CardModels, Dwq2FormatChoicesAndCancel) {
    // "&Cancel" at the format question reports and fails; on a sequential
    // card the format is refused without a question.
    StartReader(SimReader::Card{});
    sim_->AddFile("KEEP***A", "k");
    dwq::DWQ2Device model;
    Prepare(model);
    std::thread press = PressWhenAsked("&Cancel", dwq::DWQUtilDlg::kChoiceCancel);
    EXPECT_EQ(model.DeleteAll(), E_FAIL);
    press.join();
    EXPECT_TRUE(sim_->FindFile("KEEP***A"));
    EXPECT_FALSE(prompt_.Lines("AddText Process aborted.").empty());
    model.Terminate();
}

TEST_F(CardModels, Dwq2DosCardOperations) {
    const std::string image = Out("card.img");
    {
        doscard::DOSCardManager manager(doscard::ImageFile::Create(image, 64), nullptr);
        ASSERT_TRUE(manager.Format());
        ASSERT_EQ(manager.SendFile(Local("FIRST.CRD", "first file").c_str()), 1);
        ASSERT_EQ(manager.SendFile(Local("SECOND.CRD", std::string(700, 's')).c_str()), 1);
    }
    SimReader::Card card;
    card.imagePath = image;
    StartReader(card);
    dwq::DWQ2Device model;
    Prepare(model);
    ASSERT_EQ(model.Connect(), S_OK);
    ASSERT_NE(model.Manager(), nullptr);
    EXPECT_EQ(Children(model), (std::vector<std::string>{"FIRST.CRD", "SECOND.CRD"}));

    // A warm cache lists without any block command.
    sim_->ResetCounts();
    model.Refresh();
    EXPECT_EQ(Children(model).size(), 2u);
    const int cold = sim_->Count("BLK");
    sim_->ResetCounts();
    ASSERT_EQ(model.BeginEnum(), S_OK);
    model.EndEnum();
    EXPECT_EQ(sim_->Count("BLK"), 0);
    EXPECT_GT(cold, 0);

    ASSERT_EQ(CopyOut(Child(model, "SECOND.CRD").Get(), Out("second")), S_OK);
    EXPECT_EQ(Slurp(Out("second")), std::string(700, 's'));
    PcFile upload(Local("THIRD.CRD", "third"));
    ASSERT_EQ(model.Copy(&upload), S_OK);
    EXPECT_EQ(Children(model), (std::vector<std::string>{"FIRST.CRD", "SECOND.CRD", "THIRD.CRD"}));
    // A rename on a DOS card reports its success.
    const std::u16string renamed = u"RENAMED.CRD";
    EXPECT_EQ(Child(model, "FIRST.CRD")->SetName(renamed.c_str()), S_OK);
    // Deleting two files removes both from the card and the children.
    com::Ptr<ISystemInfo> a = Child(model, "SECOND.CRD"), b = Child(model, "THIRD.CRD");
    ISystemInfo* doomed[] = {a.Get(), b.Get()};
    EXPECT_EQ(model.DeleteChildren(doomed, 2), S_OK);
    EXPECT_EQ(Children(model), (std::vector<std::string>{"RENAMED.CRD"}));
    // Status over the connected reader's own port.
    EXPECT_EQ(model.ShowStatus(), S_OK);
    EXPECT_NE(prompt_.Log().end(), std::find_if(prompt_.Log().begin(), prompt_.Log().end(), [](const std::string& l) {
                  return l.find("Card Reader: DWQ DOS") != std::string::npos;
              }));
    EXPECT_EQ(model.WriteProtect(), S_OK);
    EXPECT_TRUE(sim_->WriteProtected());
    EXPECT_EQ(model.WriteEnable(), S_OK);
    // Idle work writes one dirty block back at a time.
    ASSERT_EQ(model.Manager()->Image()->Write(20 * 256, reinterpret_cast<const uint8_t*>("x"), 1, 2), true);
    sim_->ResetCounts();
    EXPECT_EQ(model.OnIdle(), S_OK);
    EXPECT_EQ(sim_->Count("BLK"), 1);
    EXPECT_EQ(model.OnIdle(), S_FALSE);  // nothing is left to write back
    EXPECT_EQ(sim_->Count("BLK"), 1);
    EXPECT_EQ(model.DeleteAll(), S_OK);
    EXPECT_TRUE(Children(model).empty());
    EXPECT_EQ(model.Disconnect(), S_OK);
    a = com::Ptr<ISystemInfo>();
    b = com::Ptr<ISystemInfo>();
    model.Terminate();

    // mtools-free check of what reached the card: the image holds an empty file system.
    doscard::DOSCardManager after(doscard::ImageFile::Open(image), nullptr);
    uint32_t free = 0;
    ASSERT_TRUE(after.GetFreeSpace(&free));
    EXPECT_EQ(free, 247u * 256);
}

// Writes a folder tree into a formatted 64 K image by hand: SUB (cluster 20)
// holding ".", "..", IN.TXT (cluster 21) and DEEP (cluster 22) with LEAF.TXT
// (cluster 23).
void AddFolders(const std::string& image) {
    std::fstream card(image, std::ios::binary | std::ios::in | std::ios::out);
    auto put = [&](uint32_t at, const std::string& bytes) {
        card.seekp(at);
        card.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    auto entry = [](const char* name11, uint8_t attributes, uint16_t cluster, uint32_t size) {
        std::string e(32, '\0');
        std::memcpy(e.data(), name11, 11);
        e[11] = static_cast<char>(attributes);
        e[26] = static_cast<char>(cluster & 0xFF);
        e[27] = static_cast<char>(cluster >> 8);
        for (int i = 0; i < 4; ++i)
            e[28 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        return e;
    };
    auto block = [](uint32_t cluster) { return (2 + 4 + cluster - 1) * 256; };
    put(3 * 256 + 32, entry("SUB        ", 0x10, 20, 0));
    put(block(20), entry(".          ", 0x10, 20, 0) + entry("..         ", 0x10, 0, 0) +
                       entry("IN      TXT", 0x20, 21, 5) + entry("DEEP       ", 0x10, 22, 0));
    put(block(21), "inner");
    put(block(22), entry(".          ", 0x10, 22, 0) + entry("..         ", 0x10, 20, 0) +
                       entry("LEAF    TXT", 0x20, 23, 4));
    put(block(23), "leaf");
    // FAT entries 20 to 23 end their chains (12 bits: 3 bytes a pair).
    put(256 + 30, std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6));
}

TEST_F(CardModels, Dwq2DosFoldersWalkDownFromTheRoot) {
    const std::string image = Out("card.img");
    {
        doscard::DOSCardManager manager(doscard::ImageFile::Create(image, 64), nullptr);
        ASSERT_TRUE(manager.Format());
        ASSERT_EQ(manager.SendFile(Local("TOP.CRD", "top").c_str()), 1);
    }
    AddFolders(image);
    SimReader::Card card;
    card.imagePath = image;
    StartReader(card);
    dwq::DWQ2Device model;
    Prepare(model);
    ASSERT_EQ(model.Connect(), S_OK);
    EXPECT_EQ(Children(model), (std::vector<std::string>{"SUB", "TOP.CRD"}));
    com::Ptr<IDirectoryInfoEx> sub;
    ASSERT_EQ(Child(model, "SUB")->QueryInterface(IID_IDirectoryInfoEx, sub.OutVoid()), S_OK);
    EXPECT_EQ(Children(*sub.Get()), (std::vector<std::string>{"DEEP", "IN.TXT"}));
    com::Ptr<IDirectoryInfoEx> deep;
    ASSERT_EQ(Child(*sub.Get(), "DEEP")->QueryInterface(IID_IDirectoryInfoEx, deep.OutVoid()), S_OK);
    EXPECT_EQ(Children(*deep.Get()), std::vector<std::string>{"LEAF.TXT"});
    {
        // A folder as a device is the reader: its settings, the folder's own
        // name and listing.
        ASSERT_EQ(model.SetPort(5), S_OK);
        com::Ptr<IDeviceInfo> device;
        ASSERT_EQ(deep->QueryInterface(IID_IDeviceInfo, device.OutVoid()), S_OK);
        com::Bstr filter, modelFilter, name;
        EXPECT_EQ(device->GetFileFilter(filter.Out()), S_OK);
        EXPECT_EQ(model.GetFileFilter(modelFilter.Out()), S_OK);
        EXPECT_EQ(filter.Utf8(), modelFilter.Utf8());
        int32_t port = 0, caps = 0;
        EXPECT_EQ(device->GetPort(&port), S_OK);
        EXPECT_EQ(port, 5);
        EXPECT_EQ(device->GetCommCapabilities(&caps), S_OK);
        EXPECT_EQ(caps, 0x83FFF);
        EXPECT_EQ(device->GetName(name.Out()), S_OK);
        EXPECT_EQ(name.Utf8(), "DEEP");
        EXPECT_EQ(Children(*device.Get()), std::vector<std::string>{"LEAF.TXT"});
        ASSERT_EQ(model.SetPort(kCom), S_OK);
    }
    // Two levels down: the root, then each folder on the path is made current.
    ASSERT_EQ(CopyOut(Child(*deep.Get(), "LEAF.TXT").Get(), Out("leaf")), S_OK);
    EXPECT_EQ(Slurp(Out("leaf")), "leaf");
    ASSERT_EQ(CopyOut(Child(*sub.Get(), "IN.TXT").Get(), Out("in")), S_OK);
    EXPECT_EQ(Slurp(Out("in")), "inner");
    // An upload into a folder, and a folder deleted with its tree.
    PcFile upload(Local("NEW.CRD", "new"));
    ASSERT_EQ(deep->Copy(&upload), S_OK);
    EXPECT_EQ(Children(*deep.Get()), (std::vector<std::string>{"LEAF.TXT", "NEW.CRD"}));
    com::Ptr<ISystemInfo> doomed = Child(model, "SUB");
    ISystemInfo* list[] = {doomed.Get()};
    EXPECT_EQ(model.DeleteChildren(list, 1), S_OK);
    EXPECT_EQ(Children(model), std::vector<std::string>{"TOP.CRD"});
    doomed = com::Ptr<ISystemInfo>();
    deep = com::Ptr<IDirectoryInfoEx>();
    sub = com::Ptr<IDirectoryInfoEx>();
    model.Terminate();
}

TEST_F(CardModels, BanksAreSelectedWhenTheyChange) {
    const std::string image = Out("big.img");
    ASSERT_TRUE(doscard::ImageFile::Create(image, 4096));
    SimReader::Card card;
    card.sizeK = 4096;
    card.imagePath = image;
    StartReader(card);
    ASSERT_TRUE(OpenPort());
    dwq::CardBlockDevice device(port_, nullptr);
    std::vector<uint8_t> block(256, 0x42), back(256);
    ASSERT_EQ(device.WriteBlock(4095, block.data()), 0);  // bank 1, position 0
    ASSERT_EQ(device.ReadBlock(4094, back.data()), 0);    // bank 0, position FFE
    ASSERT_EQ(device.ReadBlock(4095, back.data()), 0);
    EXPECT_EQ(back, block);
    ASSERT_EQ(device.ReadBlock(4096, back.data()), 0);
    EXPECT_EQ(sim_->Count("BNK"), 3);  // write bank 1, read bank 0, read bank 1
    std::ifstream raw(image, std::ios::binary);
    raw.seekg(4095 * 256);
    EXPECT_EQ(raw.get(), 0x42);
}

TEST_F(CardModels, CancelEndsATransferAndKeepsNoPartialFile) {
    StartReader(SimReader::Card{});
    sim_->AddFile("BIG****P", std::string(40 * 256, 'b'));
    dwq::DWQ2Device model;
    Prepare(model);
    ASSERT_EQ(model.Connect(), S_OK);
    ASSERT_EQ(Children(model), std::vector<std::string>{"BIG.PLK"});
    // The user presses Cancel once the transfer is under way.
    prompt_.OnProgress([this](int32_t value) {
        if (value > 0)
            prompt_.Press(nerabell::prompt::kRespondCancel);
    });
    std::ofstream(Out("big.plk")) << "the user's old file";
    EXPECT_EQ(CopyOut(Child(model, "BIG.PLK").Get(), Out("big.plk")), E_FAIL);
    EXPECT_EQ(Slurp(Out("big.plk")), "the user's old file");
    EXPECT_LT(sim_->Count("FIL"), 40);
    model.Terminate();
}

}  // namespace

namespace {

// A blank separates the card's records: a line holding one would come back
// as records with wrong checksums, so the file is refused before it is sent.
TEST_F(CardModels, LinesTheCardWouldSplitAreRefusedAtUpload) {
    StartReader(SimReader::Card{});
    dwq::DWQ2Device model;
    Prepare(model);
    ASSERT_EQ(model.Connect(), S_OK);
    PcFile spaced(Local("spaced.dwq", "FIRST\r\nPOINT 12 A\r\nLAST\r\n"));
    EXPECT_EQ(model.Copy(&spaced), E_FAIL);
    EXPECT_FALSE(sim_->FindFile("SPACED*A"));
    EXPECT_FALSE(prompt_.Lines("AddText Line 2 of spaced.dwq holds a blank").empty())
        << ::testing::PrintToString(prompt_.Log());
    PcFile plain(Local("plain.dwq", "FIRST\r\nPOINT_12\r\n"));
    ASSERT_EQ(model.Copy(&plain), S_OK);
    ASSERT_EQ(CopyOut(Child(model, "PLAIN.DWQ").Get(), Out("back.dwq")), S_OK);
    EXPECT_EQ(Slurp(Out("back.dwq")), "FIRST\r\nPOINT_12\r\n");
    model.Terminate();
}

}  // namespace
