// The model bases and the device root.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/deviceroot.h"
#include "nerabell/objects/devicefile.h"
#include "nerabell/objects/modeltable.h"
#include "nerabell/objects/testing/fakeprompt.h"
#include "nerabell/objects/testing/plainmodel.h"
#include "platform/os/atomicfile.h"
#include "testsupport/realdata.h"

using namespace nerabell;
using nerabell::testing::NameOf;
using nerabell::testing::PlainModel;

namespace {

// Gives the names in the order of enumeration, which the listing tests compare as it stands.
std::vector<std::string> ChildNames(IDirectoryInfo* directory) {
    std::vector<std::string> names;
    for (const auto& child : AllChildren(*directory))
        names.push_back(NameOf(child.Get()));
    return names;
}

// Builds the linked list a protocol would deliver, in the order given, with one size for all
// entries. An empty vector gives null. The nodes are made with new and not deleted here or in the
// tests, which hand the list to SetDirectoryList.
DeviceFileEntry* Listing(const std::vector<std::pair<std::string, uint8_t>>& files, uint32_t size = 10) {
    DeviceFileEntry* head = nullptr;
    DeviceFileEntry** tail = &head;
    for (const auto& [name, attributes] : files) {
        auto* e = new DeviceFileEntry();
        SetEntryText(e->name, name.c_str());
        e->attributes = attributes;
        e->size = size;
        *tail = e;
        // tail holds the address of the link to fill next, at first that of head, so the first
        // entry needs no special case.
        tail = &e->next;
    }
    return head;
}

}  // namespace

TEST(ModelTable, AModelWhoseInitializeFailsIsLeftOutAndTheOthersKeepTheirOrder) {
    // The argument is what the middle model's Initialize returns; the other two succeed.
    PlainModel first, failing(E_FAIL), last;
    Devices* const models[] = {&first, &failing, &last};
    // The root lives on the heap and ends with its last reference, while the models are on the
    // test's stack. It may therefore terminate them but must not delete them, and they have to
    // outlive it.
    auto* root = new DeviceDirectoryObject(models);
    ASSERT_EQ(root->Initialize(nullptr, nullptr, nullptr), S_OK);
    root->AddRef();
    EXPECT_EQ(AllChildren(*root).size(), 2u);
    ISystemInfo* found = nullptr;
    // The lookup ignores case, as the model is called "Corvale". A found object comes with a
    // reference, which the test gives back below.
    EXPECT_EQ(root->FindChild(u"CORVALE", &found), S_OK);
    ASSERT_NE(found, nullptr);
    found->Release();
    EXPECT_EQ(root->FindChild(u"corvale", nullptr), S_OK);  // the root allows a null out
    EXPECT_EQ(root->FindChild(nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(root->Refresh(), E_FAIL);
    EXPECT_EQ(root->EndEnum(), S_OK);  // without a cursor
    root->Release();
    // The root's end terminates every model, listed or not.
    com::Bstr name;
    // A terminated model no longer answers for its name, which makes GetName a way to see from
    // outside that Terminate has run.
    EXPECT_EQ(failing.GetName(name.Out()), E_FAIL);
    EXPECT_EQ(first.GetName(name.Out()), E_FAIL);
}

TEST(ModelBase, SetCommSettingsTakesOneBitOfEachGroupOrNothing) {
    struct Case {
        uint32_t word;
        HRESULT result;
        uint32_t baud;
        int dataBits, parity, stopBits;
    };
    // Reading the accepted words against each other: in 0x82A10 the bit 0x10 is 9600 baud, 0x2000
    // is 8 data bits, 0x800 one stop bit and 0x200 parity 3. 0x2502 has 0x2 for 1200 baud, 0x2000
    // again, 0x400 for two stop bits and 0x100 for odd. The refused words add a second bit to a
    // group or lack one: 0x82A30 is the first word plus 0x20, and 0x82210 is the same word without
    // 0x800.
    const Case cases[] = {
        {0x82A10, S_OK, 9600, 8, 3, 1},
        {0x82A30, E_FAIL, 0, 0, 0, 0},           // two baud bits
        {0x182A00, S_OK, 230400, 8, 3, 1},       // "230400" runs at 230400
        {0x82E10, E_FAIL, 0, 0, 0, 0},           // both stop-bit counts
        {0x82210, E_FAIL, 0, 0, 0, 0},           // no stop bits
        {0x82B10, E_FAIL, 0, 0, 0, 0},           // two parities
        {0x80A10, E_FAIL, 0, 0, 0, 0},           // no data bits
        {0x1890, S_OK, 9600, 7, 1, 1},           // no link bits: accepted; 7 even
        {0x2502, S_OK, 1200, 8, 2, 2},           // odd, two stop bits
    };
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Each case starts from the same accepted word. A refused word can then be told from a
        // partly applied one, since both the stored word and the decoded baud rate must still be
        // those of 0x82A10.
        ASSERT_EQ(model.SetCommSettings(static_cast<int32_t>(0x82A10)), S_OK);
        EXPECT_EQ(model.SetCommSettings(static_cast<int32_t>(c.word)), c.result);
        int32_t word = 0;
        model.GetCommSettings(&word);
        const SerialSettings& s = model.Serial();
        if (c.result == S_OK) {
            EXPECT_EQ(static_cast<uint32_t>(word), c.word);
            EXPECT_EQ(s.baud, c.baud);
            EXPECT_EQ(s.dataBits, c.dataBits);
            EXPECT_EQ(s.parity, c.parity);
            EXPECT_EQ(s.stopBits, c.stopBits);
        } else {
            EXPECT_EQ(word, 0x82A10);  // unchanged
            EXPECT_EQ(s.baud, 9600u);
        }
    }
    EXPECT_EQ(model.SetPort(0x105), S_OK);
    int32_t port = 0;
    model.GetPort(&port);
    // The port is handed back as it was given, while the serial settings hold only the port number
    // 5 taken from 0x105.
    EXPECT_EQ(port, 0x105);
    EXPECT_EQ(model.Serial().port, 5);
}

TEST(ModelBase, ChildrenByIdentityAndByNameWithOnlyAsciiLettersFolded) {
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    // The bytes C3 89 are the UTF-8 form of a capital E with acute accent, so the second file's
    // name begins and ends its stem with a letter outside ASCII.
    ASSERT_EQ(model.SetDirectoryList(Listing({{"DATA.TXT", 0x20}, {"\xC3\x89T\xC3\x89.PDC", 0x20}})), S_OK);
    ISystemInfo* found = nullptr;
    EXPECT_EQ(model.FindChild(u"data.txt", &found), S_OK);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(NameOf(found), "DATA.TXT");
    found->Release();
    EXPECT_EQ(model.FindChild(u"\u00e9t\u00e9.pdc", &found), E_FAIL);   // accented letters differ
    // The accented letters match exactly here, and only the t and the extension differ in case.
    EXPECT_EQ(model.FindChild(u"\u00c9t\u00c9.pdc", &found), S_OK);      // only A-Z fold
    found->Release();
    EXPECT_EQ(model.FindChild(nullptr, &found), E_INVALIDARG);

    // One object through two of its interfaces is listed once.
    com::Ptr<ISystemInfo> file;
    model.FindChild(u"DATA.TXT", file.Out());
    // The second interface of the same object may have another address, so the model has to
    // compare the objects behind the pointers. Comparing the pointers themselves would list the
    // file twice.
    auto asFile = file.Query<IFileInfo>(IID_IFileInfo);
    PlainModel other;
    other.Initialize(nullptr, u"\\Devices");
    EXPECT_EQ(other.AddChild(file.Get()), S_OK);
    EXPECT_EQ(other.AddChild(asFile.Get()), S_OK);
    // A null child is accepted and ignored here, whereas RemoveChild refuses null with
    // E_INVALIDARG.
    EXPECT_EQ(other.AddChild(nullptr), S_OK);
    EXPECT_EQ(AllChildren(*other.DirectoryFace()).size(), 1u);
    // Removing something that is not a child counts as success, so a caller need not check first.
    EXPECT_EQ(other.RemoveChild(model.DirectoryFace()), S_OK);  // not a child
    EXPECT_EQ(other.RemoveChild(nullptr), E_INVALIDARG);
    // Added through one interface and removed through the other: identity decides here too.
    EXPECT_EQ(other.RemoveChild(asFile.Get()), S_OK);
    EXPECT_TRUE(AllChildren(*other.DirectoryFace()).empty());
}

TEST(ModelBase, ListingsReplaceTheChildrenNewestFirstAndKeepTheObjectsOfFilesListedAgain) {
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    // The volume label is an entry of the listing but not a file, so it gets no child. The other
    // three come out in reverse, the last one listed first.
    ASSERT_EQ(model.SetDirectoryList(Listing({{"A", 0x20}, {"VOLUME", kAttrVolumeLabel}, {"B", 0x20}, {"C", 0x21}})),
              S_OK);
    EXPECT_EQ(ChildNames(model.DirectoryFace()), (std::vector<std::string>{"C", "B", "A"}));
    com::Ptr<ISystemInfo> b;
    // The reference is held across the second listing on purpose. It keeps the object alive, so
    // the equal pointers below cannot come from a new object that happens to have been given the
    // same address.
    model.FindChild(u"B", b.Out());
    ASSERT_TRUE(b);

    // The new listing keeps B, drops A and C and adds D. B's size goes from 10 to 99 and its
    // attributes from 0x20 to 0x01, so stale figures on the kept object would show.
    ASSERT_EQ(model.SetDirectoryList(Listing({{"B", 0x01}, {"D", 0x20}}, 99)), S_OK);
    EXPECT_EQ(ChildNames(model.DirectoryFace()), (std::vector<std::string>{"D", "B"}));
    com::Ptr<ISystemInfo> b2;
    model.FindChild(u"B", b2.Out());
    EXPECT_EQ(b.Get(), b2.Get());
    // A file listed again shows this listing's size and attributes.
    ULONG size = 0;
    int32_t attributes = 0;
    b2.Query<IFileInfo>(IID_IFileInfo)->GetSize(&size);
    b2->GetAttributes(&attributes);
    EXPECT_EQ(size, 99u);
    EXPECT_EQ(attributes, 0x01);
    com::Bstr path;
    b2->GetPath(path.Out());
    // The path of a child is built from the parent given to Initialize, the model's name and the
    // file's name.
    EXPECT_EQ(path.Utf8(), "\\Devices\\Corvale\\B");
}

TEST(ModelBase, EnumerationCursorsNestAndEndCleanly) {
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    model.SetDirectoryList(Listing({{"A", 0x20}, {"B", 0x20}}));
    ISystemInfo* child = nullptr;
    // Without a cursor the model reports failure, unlike the device root, whose EndEnum succeeds.
    EXPECT_EQ(model.EndEnum(), E_FAIL);
    EXPECT_EQ(model.Next(&child), E_FAIL);
    model.BeginEnum();
    // Next hands out a reference with each child, so a Release follows each successful call.
    ASSERT_EQ(model.Next(&child), S_OK);
    EXPECT_EQ(NameOf(child), "B");
    child->Release();
    model.BeginEnum();  // an inner enumeration starts at the first child again
    ASSERT_EQ(model.Next(&child), S_OK);
    EXPECT_EQ(NameOf(child), "B");
    child->Release();
    // Ends only the inner enumeration. Each BeginEnum needs its own EndEnum, or the caller outside
    // would go on with the wrong cursor.
    EXPECT_EQ(model.EndEnum(), S_OK);
    ASSERT_EQ(model.Next(&child), S_OK);  // the outer cursor went on where it was
    EXPECT_EQ(NameOf(child), "A");
    child->Release();
    // At the end the call fails and also sets the pointer to null, so the child released just
    // above cannot be used again by mistake. The cursor itself stays until EndEnum.
    EXPECT_EQ(model.Next(&child), E_FAIL);
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(model.Next(nullptr), E_INVALIDARG);
    EXPECT_EQ(model.EndEnum(), S_OK);
}

TEST(ModelBase, DefaultsOfTheOperationsAModelDoesNotOffer) {
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    // A model that overrides neither Copy nor CopyEx: the guard stops the loop.
    EXPECT_EQ(model.Copy(model.DirectoryFace()), E_FAIL);
    EXPECT_EQ(model.CopyEx(model.DirectoryFace(), nullptr), E_FAIL);
    EXPECT_EQ(model.DeleteAll(), E_FAIL);
    // E_NOTIMPL marks an operation that is not there at all, while DeleteAll and the four calls
    // below answer with a plain E_FAIL. Callers can tell the two apart, so the codes are checked
    // exactly.
    EXPECT_EQ(model.CreateDirectory(u"x", nullptr), E_NOTIMPL);
    EXPECT_EQ(model.Defragment(), E_NOTIMPL);
    for (HRESULT hr : {model.WriteProtect(), model.WriteEnable(), model.Connect(), model.ShowStatus()})
        EXPECT_EQ(hr, E_FAIL);
    // Starts at -1 so that the 0 has to be written by the call.
    int32_t attributes = -1;
    EXPECT_EQ(model.GetAttributes(&attributes), S_OK);
    EXPECT_EQ(attributes, 0);
    // Renaming changes the name the model shows but not its path, so paths handed out earlier
    // still agree with later ones.
    EXPECT_EQ(model.SetName(u"Renamed"), S_OK);
    EXPECT_EQ(NameOf(model.DirectoryFace()), "Renamed");
    com::Bstr path;
    model.GetPath(path.Out());
    EXPECT_EQ(path.Utf8(), "\\Devices\\Corvale");  // the path keeps the first name

    ClearCancel();
    // Answer 1 leaves the shared cancel flag alone and answer 2 sets it; both count as handled.
    EXPECT_EQ(model.Respond(1), S_OK);
    EXPECT_FALSE(CancelSet());
    EXPECT_EQ(model.Respond(2), S_OK);
    EXPECT_TRUE(CancelSet());
    ClearCancel();

    model.Terminate();
    com::Bstr name;
    EXPECT_EQ(model.GetName(name.Out()), E_FAIL);
    // After Terminate the call fails and leaves the string null.
    EXPECT_EQ(name.Get(), nullptr);
}

TEST(ModelBase, QueryInterfaceAnswersTheFacesOfOneObject) {
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    struct Case {
        IID iid;
        bool offered;
    };
    IID nearMiss = IID_IDeviceInfo;
    // Flips one bit in the last byte. An implementation that compared only the leading part of the
    // identifier would accept this one.
    nearMiss.Data4[7] ^= 1;
    const Case cases[] = {{IID_IUnknown, true},      {IID_IDeviceInfo, true},     {IID_IPromptAdvise, true},
                          {IID_IDirectoryInfo, true}, {IID_IDirectoryInfoEx, true}, {IID_ISystemInfo, true},
                          {IID_IResponse, true},      {IID_IFileInfo, false},      {IID_IPrompt, false},
                          {nearMiss, false}};
    for (const Case& c : cases) {
        // A non-null starting value shows that a refusal really writes null to the pointer and
        // does not merely leave it as it was.
        void* face = reinterpret_cast<void*>(1);
        EXPECT_EQ(model.QueryInterface(c.iid, &face), c.offered ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(face != nullptr, c.offered);
        if (face) {
            // The interfaces may have different addresses, so the check is for the same underlying
            // object and not for equal pointers.
            EXPECT_TRUE(com::SameObject(static_cast<IUnknown*>(face), model.DeviceFace()));
            static_cast<IUnknown*>(face)->Release();
        }
    }
}

TEST(DeviceFile, ReadOnlyFiguresOfAFile) {
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case& c : {Case{"DATA.PDC", "PDC"}, Case{"NODOT", ""}, Case{"TRAIL.", ""}, Case{"a.b.kin", "kin"}}) {
        auto* file = new DevicesObject();
        DeviceFileEntry entry;
        SetEntryText(entry.name, c.name);
        // A file object needs its model. Initialize fails without one, and the object, on which no
        // reference was ever taken, is deleted directly.
        ASSERT_EQ(file->Initialize(&entry, u"\\Devices\\X", nullptr), E_FAIL);  // no owner
        delete file;
    }
    PlainModel model;
    model.Initialize(nullptr, u"\\Devices");
    // The type is what follows the last dot, in its original case: "a.b.kin" gives "kin". With no
    // dot, or with nothing after it, the type is an empty string, and the call still succeeds.
    for (const Case& c : {Case{"DATA.PDC", "PDC"}, Case{"NODOT", ""}, Case{"TRAIL.", ""}, Case{"a.b.kin", "kin"}}) {
        SCOPED_TRACE(c.name);
        auto* file = new DevicesObject();
        DeviceFileEntry entry;
        SetEntryText(entry.name, c.name);
        ASSERT_EQ(file->Initialize(&entry, u"\\Devices\\X", &model), S_OK);
        // Takes the only reference, so the Release at the end of the pass frees the object.
        file->AddRef();
        com::Bstr type;
        EXPECT_EQ(file->GetTypeName(type.Out()), S_OK);
        EXPECT_EQ(type.Utf8(), c.type);
        file->Release();
    }

    struct Figures {
        uint32_t size;
        HRESULT sizeResult;
        ULONG shown;
        int32_t icon;
        HRESULT iconResult;
    };
    // A size of 0xFFFFFFFF is reported as a failure with 0 shown, whereas a real size of 0
    // succeeds with the same figure, so only the result tells them apart. The icon numbers cover
    // two that are found and one that is not.
    for (const Figures& f : {Figures{0xFFFFFFFFu, E_FAIL, 0, 0x10001, S_OK}, Figures{0, S_OK, 0, 0, S_OK},
                             Figures{1234, S_OK, 1234, 0x0500, E_FAIL}}) {
        auto* file = new DevicesObject();
        DeviceFileEntry entry;
        SetEntryText(entry.name, "F");
        entry.size = f.size;
        entry.iconNumber = f.icon;
        file->Initialize(&entry, u"\\Devices\\X", &model);
        file->AddRef();
        // 77 is none of the expected figures, so a size left unwritten on failure would be
        // noticed.
        ULONG size = 77;
        EXPECT_EQ(file->GetSize(&size), f.sizeResult);
        EXPECT_EQ(size, f.shown);
        com::Bstr icon;
        EXPECT_EQ(file->GetIcon(icon.Out()), f.iconResult) << f.icon;
        int32_t flags = -1;
        file->GetFlags(&flags);
        EXPECT_EQ(flags, 0);
        // A listed file cannot be renamed through its object, even though a model accepts a new
        // name.
        EXPECT_EQ(file->SetName(u"G"), E_FAIL);
        EXPECT_EQ(file->GetModifiedTime(nullptr), E_NOTIMPL);
        file->Release();
    }
}

namespace {

// A protocol object without a port: each receive runs a scripted step.
class ScriptedProtocol final : public CommBase {
public:
    ScriptedProtocol() : CommBase(nullptr) {}
    int32_t SendFiles(const LocalFileRecord*) override { return 0; }
    // Both overloads end in the same script; the flag tells it which one the file object chose.
    // The sink itself is not passed on, so nothing is reported to it.
    int32_t ReceiveFile(DeviceFileEntry* entry) override { return Receive(entry, false); }
    int32_t ReceiveFile(DeviceFileEntry* entry, IProgress*) override { return Receive(entry, true); }
    int32_t SendFile(const char*) override { return 0; }
    int32_t GetDirectory(DeviceFileEntry**) override { return 0; }

    // Has to be set before a copy starts: calling an empty std::function throws
    // std::bad_function_call.
    std::function<int32_t(ScriptedProtocol&, DeviceFileEntry*, bool withSink)> receive;
    // Counted before the script runs, so receives that fail are included.
    int calls = 0;
    using CommBase::ReportProgress;
    using CommBase::SetErrorId;

private:
    int32_t Receive(DeviceFileEntry* entry, bool withSink) {
        ++calls;
        return receive(*this, entry, withSink);
    }
};

// The smallest concrete model these tests need, with fixed flags and capabilities; the rest comes
// from OldDevices.
class ScriptedModel final : public OldDevices {
public:
    HRESULT Initialize(os::HWND owner, LPCOLESTR parent) override { return InitModel(owner, parent, 4502, 4830, 4503); }
    HRESULT GetFlags(int32_t* flags) override { return *flags = 0xA38, S_OK; }
    HRESULT GetCommCapabilities(int32_t* caps) override { return *caps = 0xB2A7F, S_OK; }
    // The cast is unchecked, so it holds only while the model's protocol is the ScriptedProtocol
    // that the test gave it.
    ScriptedProtocol* Scripted() { return static_cast<ScriptedProtocol*>(Protocol()); }
};

}  // namespace

TEST(DeviceFile, DownloadRetriesWithoutTheSinkOnlyWhenTheProtocolCannotTakeOne) {
    testsupport::TempDir folder;
    simdev::FakePrompt prompt;
    // Declared after the prompt, so it is destroyed before the prompt it was advised of.
    ScriptedModel model;
    model.Initialize(nullptr, u"\\Devices");
    model.Advise(&prompt);
    model.SetProtocol(std::make_unique<ScriptedProtocol>());
    // A list of one entry; its next link is left as constructed.
    DeviceFileEntry* entry = new DeviceFileEntry();
    SetEntryText(entry->name, "DATA.PDC");
    model.SetDirectoryList(entry);
    com::Ptr<ISystemInfo> child;
    ASSERT_EQ(model.FindChild(u"DATA.PDC", child.Out()), S_OK);
    com::Ptr<IFileInfoEx> file = child.Query<IFileInfoEx>(IID_IFileInfoEx);
    const std::string dest = (folder / "DATA.PDC").string();
    const com::Bstr destWide = com::Bstr::Copy(com::Utf8ToWide(dest));

    struct Case {
        const char* what;
        int32_t firstErrorId;  // the error id of the receive with the sink, which fails
        int calls;
        HRESULT result;
    };
    // In the first case the receive with the sink fails with kErrNoProgressSink, so the copy asks
    // again without it and succeeds: two calls. In the second the error is a real one, and a
    // repeat would only hide it: one call, and the old file stays.
    for (const Case& c : {Case{"no sink possible: asked again", kErrNoProgressSink, 2, S_OK},
                          Case{"a real failure: not asked again", kErrCommsData, 1, E_FAIL}}) {
        SCOPED_TRACE(c.what);
        // Restored for each case, because the first one replaces the file with "new".
        ASSERT_TRUE(os::SaveFileAtomically(dest, "old"));
        model.Scripted()->calls = 0;
        // Plays both receives of one copy: with a sink it sets the case's error id and returns 0,
        // without one it writes the file to the path found in the entry. It refers to the loop's
        // current case, so it must not be called after that pass.
        model.Scripted()->receive = [&](ScriptedProtocol& p, DeviceFileEntry* e, bool withSink) -> int32_t {
            if (withSink) {
                p.SetErrorId(c.firstErrorId);
                return 0;
            }
            return os::SaveFileAtomically(e->localPath, "new") ? 1 : 0;
        };
        struct NoSink final : IProgress {
            HRESULT QueryInterface(REFIID, void** o) override { return *o = nullptr, E_NOINTERFACE; }
            ULONG AddRef() override { return 1; }
            ULONG Release() override { return 1; }
            HRESULT OnProgress(ULONG) override { return S_OK; }
        } sink;
        EXPECT_EQ(file->CopyToEx(destWide.Get(), &sink), c.result);
        EXPECT_EQ(model.Scripted()->calls, c.calls);
        EXPECT_EQ(os::ReadWholeFile(dest), c.result == S_OK ? "new" : "old");
    }

    // CopyTo and CopyToEx without a sink are one receive; percentages 5, 5, 7 set the bar twice.
    model.Scripted()->calls = 0;
    // Replaces the script that refers to a case of the finished loop, and reports progress itself
    // so that the bar's values are known.
    model.Scripted()->receive = [](ScriptedProtocol& p, DeviceFileEntry* e, bool) -> int32_t {
        for (int percent : {5, 5, 7})
            p.ReportProgress(percent);
        return os::SaveFileAtomically(e->localPath, "newer") ? 1 : 0;
    };
    EXPECT_EQ(file->CopyTo(destWide.Get()), S_OK);
    EXPECT_EQ(file->CopyToEx(destWide.Get(), nullptr), S_OK);
    EXPECT_EQ(model.Scripted()->calls, 2);
    // The second copy sets 5 again although the first ended at 7, so the last value shown is
    // remembered per transfer and not across them.
    EXPECT_EQ(prompt.Lines("SetProgress"),
              (std::vector<std::string>{"SetProgress 5", "SetProgress 7", "SetProgress 5", "SetProgress 7"}));
    EXPECT_EQ(file->CopyTo(nullptr), E_INVALIDARG);

    // Without a prompt there is no transfer.
    model.Advise(nullptr);
    // The copy fails before it reaches the protocol: the count of receives stays at 2.
    EXPECT_EQ(file->CopyTo(destWide.Get()), E_FAIL);
    EXPECT_EQ(model.Scripted()->calls, 2);
}
