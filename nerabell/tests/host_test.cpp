// A host that loads libnerabell.so as a program or an outside COM client
// would: by dlopen, through its exported entries only.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "nerabell/core/communications.h"
#include "platform/com/activation.h"
#include "platform/com/ptr.h"
#include "platform/os/library.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"

namespace {

using CreateFn = HRESULT (*)(QVLCommunications**);
using AddFileFn = int (*)(const char*);
using GetFileFn = int (*)(char*, unsigned);
using ClearFilesFn = void (*)();

// The mangled name of the static function QVLCommunications::Create(QVLCommunications**). It
// encodes the class, the function and its parameter, so changing any of these breaks the lookup.
// The return type is not part of it, so CreateFn has to be kept in step by hand.
constexpr const char* kCreateName = "_ZN17QVLCommunications6CreateEPPS_";
constexpr const char* kImportExport = "Software\\TRAVEK\\Nerabell v3\\ImportExport";

// Without ORBELLE_BUILD_DIR the library is looked for in bin below the current folder.
std::filesystem::path LibraryFile()
{
    const char* build = std::getenv("ORBELLE_BUILD_DIR");
    return std::filesystem::path(build ? build : ".") / "bin" / "libnerabell.so";
}

// Each test loads the library against a settings folder of its own and reaches it through the five
// entries looked up here. The registry that the tests read and the one the library writes both
// follow XDG_CONFIG_HOME, which is how a value set on one side is seen on the other.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the library is loaded, so that none of its code can read or write the
        // settings of the user running the tests.
        env_.Set("XDG_CONFIG_HOME", dir_.path().c_str());
        std::string error;
        library_ = os::Library::LoadFile(LibraryFile(), &error);
        ASSERT_TRUE(library_) << error;
        create_ = library_->Function<CreateFn>(kCreateName);
        canUnload_ = library_->Function<DllCanUnloadNowFn>("DllCanUnloadNow");
        getClassObject_ = library_->Function<DllGetClassObjectFn>("DllGetClassObject");
        register_ = library_->Function<DllRegisterServerFn>("DllRegisterServer");
        unregister_ = library_->Function<DllRegisterServerFn>("DllUnregisterServer");
        ASSERT_TRUE(create_ && canUnload_ && getClassObject_ && register_ && unregister_);
    }
    // CoCreateInstance loads servers on its own account, apart from library_. This releases those
    // that report they can be unloaded before the next test starts with another settings folder.
    void TearDown() override { CoFreeUnusedLibraries(); }

    // Keeps a missing value (nullopt) apart from one stored as empty text, a difference the tests
    // below check. An empty name reads the key's default value.
    std::optional<std::string> Text(const std::string& key, const char* name = "")
    {
        auto value = os::UserRegistry().GetValue(key, name);
        if (!value)
            return std::nullopt;
        return value->data;
    }

    // Members are destroyed in reverse order: the library goes first, then the environment is
    // restored, and the folder is removed last.
    testsupport::TempDir dir_;
    ostest::ScopedEnv env_;
    std::unique_ptr<os::Library> library_;
    CreateFn create_ = nullptr;
    DllCanUnloadNowFn canUnload_ = nullptr;
    DllGetClassObjectFn getClassObject_ = nullptr;
    DllRegisterServerFn register_ = nullptr;
    DllRegisterServerFn unregister_ = nullptr;
};

TEST_F(Host, ExportsTheEntriesAndNothingElse)
{
    // Each line of nm for a defined symbol has three fields, the address, the kind and the name,
    // and only the name is kept.
    std::istringstream lines(
        testsupport::commandOutput("nm -D --defined-only '" + LibraryFile().string() + "'"));
    std::set<std::string> exported;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, name;
        fields >> address >> kind >> name;
        // The toolchain may add these two to a shared library on its own.
        if (name != "_init" && name != "_fini")
            exported.insert(name);
    }
    const std::set<std::string> want = {"DllCanUnloadNow",   "DllGetClassObject",   "DllRegisterServer",
                                        "DllUnregisterServer", kCreateName,         "hlc_AddFileToList",
                                        "hlc_ClearSelectedFiles", "hlc_GetSelectedFile", "DOSFormatStat",
                                        "DOSFormatProgress", "SendFileStat", "SendFileProgress", "RecvFileStat",
                                        "RecvFileProgress", "FSendFileStat", "FSendFileProgress",
                                        "FRecvFileStat", "FRecvFileProgress"};
    // Compared as whole sets, so an extra export fails the test just as a missing one does. A new
    // entry has to be added to the list above.
    EXPECT_EQ(exported, want);
}

TEST_F(Host, FormatCallbacksWithoutADialogDoNothing)
{
    using StatFn = void (*)(char*, long, unsigned long);
    using ProgressFn = void (*)(long, unsigned long);
    auto stat = library_->Function<StatFn>("DOSFormatStat");
    auto progress = library_->Function<ProgressFn>("DOSFormatProgress");
    ASSERT_TRUE(stat && progress);
    // A writable array, because the callback takes a plain char pointer and a string literal would
    // not convert to it.
    char text[] = "ignored";
    stat(text, 5, 0);
    progress(50, 0);
}

// What they show in a dialog is tested beside the dialogs; a host without
// one must be able to call them.
TEST_F(Host, CollectorTransferCallbacksWithoutADialogDoNothing)
{
    using StatFn = void (*)(const char*, unsigned long, unsigned long);
    using ProgressFn = void (*)(long, unsigned long);
    // Two prefixes and two directions give four stems, such as "FRecvFile", and with Stat and
    // Progress eight entries in all.
    for (const char* prefix : {"", "F"}) {
        for (const char* direction : {"Send", "Recv"}) {
            const std::string stem = std::string(prefix) + direction + "File";
            SCOPED_TRACE(stem);
            auto stat = library_->Function<StatFn>((stem + "Stat").c_str());
            auto progress = library_->Function<ProgressFn>((stem + "Progress").c_str());
            ASSERT_TRUE(stat && progress);
            stat("JOB.FCS", 1234, 0);
            // A null name has to be accepted as well.
            stat(nullptr, 0, 0);
            progress(50, 0);
        }
    }
}

TEST_F(Host, CreateGivesAnObjectWhosePathsPersist)
{
    EXPECT_EQ(create_(nullptr), E_INVALIDARG);
    EXPECT_EQ(canUnload_(), S_OK) << "a refused Create builds nothing";

    QVLCommunications* first = nullptr;
    ASSERT_EQ(create_(&first), S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE);
    com::Bstr path;
    EXPECT_EQ(first->GetLocalPath(path.Out()), S_OK);
    ASSERT_NE(path.Get(), nullptr) << "a fresh profile gives an empty path, not none";
    EXPECT_EQ(SysStringLen(path.Get()), 0u);
    // A missing out pointer gives E_FAIL here, whereas Create answers E_INVALIDARG to the same
    // mistake.
    EXPECT_EQ(first->GetDevicePath(nullptr), E_FAIL);

    // Create hands over exactly one reference, so adding one gives 2. The second Release further
    // down reaches 0 and destroys the object.
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(first->Release(), 1u);
    const std::u16string local = u"/home/user/Orbelle data/\u00e9t\u00e9";
    EXPECT_EQ(first->SetLocalPath(local.c_str()), S_OK);
    EXPECT_EQ(first->SetDevicePath(u"\\Devices\\Model"), S_OK);
    EXPECT_EQ(first->Run(nullptr, nullptr), E_INVALIDARG) << "the window needs an owner";
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(canUnload_(), S_OK);
    // Read only after the last Release, so the check does not depend on whether the setter or the
    // object's end writes the value. The accented letters and the space show that the path is
    // stored as UTF-8 without loss.
    EXPECT_EQ(Text(kImportExport, "CurrentPath1"), com::WideToUtf8(local));
    EXPECT_EQ(Text(kImportExport, "CurrentPath2"), "\\Devices\\Model");

    // A new object has nothing from the first one but the stored settings, so the path it returns
    // has been read back from there.
    QVLCommunications* second = nullptr;
    ASSERT_EQ(create_(&second), S_OK);
    EXPECT_EQ(second->GetLocalPath(path.Out()), S_OK);
    EXPECT_EQ(path.View(), local);
    EXPECT_EQ(second->SetDevicePath(nullptr), S_OK);
    EXPECT_EQ(second->GetDevicePath(path.Out()), S_OK);
    EXPECT_EQ(path.Get(), nullptr) << "a cleared path is none";
    second->Release();
    // The stored form does not tell a cleared path from an empty one.
    EXPECT_EQ(Text(kImportExport, "CurrentPath2"), "") << "none is written as empty";
}

TEST_F(Host, RegisteredClassIsCreatedWithCountsAndIdentity)
{
    // Differs from the registered class id only in its last byte, AE instead of AD, so a
    // comparison that stops short of the full id would be caught.
    constexpr CLSID foreign = {0x2DF62B00, 0x2765, 0x11D4, {0xA5, 0x97, 0x00, 0x60, 0xB0, 0xFC, 0xE1, 0xAE}};
    // The pointer starts out non-null, at its own address, so the null check below proves that the
    // call cleared it.
    void* object = &object;
    EXPECT_EQ(getClassObject_(foreign, IID_IClassFactory, &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    // The class cannot be created before it is registered, although the library is already loaded
    // in this process.
    EXPECT_EQ(CoCreateInstance(CLSID_Communications, nullptr, CLSCTX_INPROC_SERVER, IID_ICommunications, &object),
              REGDB_E_CLASSNOTREG);

    // Registration writes the path of the library and the names that lead to the class id;
    // CoCreateInstance succeeds only after this.
    ASSERT_EQ(register_(), S_OK);
    const std::string clsid = "{2DF62B00-2765-11D4-A597-0060B0FCE1AD}";
    const std::string classKey = "Software\\Classes\\CLSID\\" + clsid;
    struct Key {
        std::string key, value;
    } keys[] = {
        {classKey, "Communications Class"},
        {classKey + "\\ProgId", "QuarrInc.Communications.1"},
        {classKey + "\\VersionIndependentProgId", "QuarrInc.Communications"},
        {classKey + "\\InprocServer32", std::filesystem::canonical(LibraryFile()).string()},
        {"Software\\Classes\\QuarrInc.Communications.1", "Communications Class"},
        {"Software\\Classes\\QuarrInc.Communications.1\\CLSID", clsid},
        {"Software\\Classes\\QuarrInc.Communications", "Communications Class"},
        {"Software\\Classes\\QuarrInc.Communications\\CLSID", clsid},
        {"Software\\Classes\\QuarrInc.Communications\\CurVer", "QuarrInc.Communications.1"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(Text(k.key), k.value) << k.key;

    com::Ptr<ICommunications> comm;
    ASSERT_EQ(CoCreateInstance(CLSID_Communications, nullptr, CLSCTX_INPROC_SERVER, IID_ICommunications,
                               comm.OutVoid()),
              S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE);
    EXPECT_EQ(comm->AddRef(), 2u) << "one reference for the caller after creation";
    EXPECT_EQ(comm->Release(), 1u);

    IID nearMiss = IID_ICommunications;
    // Flips the lowest bit of the last byte, so only a query that compares the whole id refuses
    // it.
    nearMiss.Data4[7] ^= 0x01;
    struct Query {
        const char* name;
        IID iid;
        HRESULT result;
    } queries[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"ICommunications", IID_ICommunications, S_OK},
        {"last byte differs", nearMiss, E_NOINTERFACE},
        {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
        {"ISystemInfo", IID_ISystemInfo, E_NOINTERFACE},
        {"IPrompt", IID_IPrompt, E_NOINTERFACE},
        {"the class id", CLSID_Communications, E_NOINTERFACE},
    };
    for (const auto& q : queries) {
        void* got = &got;
        EXPECT_EQ(comm->QueryInterface(q.iid, &got), q.result) << q.name;
        if (q.result == S_OK) {
            // IUnknown and ICommunications must both yield the very pointer held by the caller.
            EXPECT_EQ(got, static_cast<void*>(comm.Get())) << q.name;
            // A successful query leaves one more reference, which has to be given back here;
            // otherwise the count would be wrong in the next round and the library could not be
            // unloaded at the end.
            EXPECT_EQ(comm->Release(), 1u) << q.name << ": the query added one reference";
        } else {
            EXPECT_EQ(got, nullptr) << q.name << ": the out argument is cleared";
        }
    }
    com::Ptr<IUnknown> unknown = comm.Query<IUnknown>(IID_IUnknown);
    EXPECT_TRUE(com::SameObject(unknown.Get(), comm.Get()));
    // Released by hand, so that the reset of comm below drops the last reference and the unload
    // check can succeed.
    unknown.Reset();

    // The COM object forwards to an entry object that reads and writes the same settings.
    EXPECT_EQ(comm->SetLocalPath(u"/srv/data"), S_OK);
    comm.Reset();
    EXPECT_EQ(canUnload_(), S_OK);
    EXPECT_EQ(Text(kImportExport, "CurrentPath1"), "/srv/data");

    ASSERT_EQ(unregister_(), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_Communications, nullptr, CLSCTX_INPROC_SERVER, IID_ICommunications,
                               comm.OutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(Host, FactoryLocksAndFailedCreationsLeaveNothingBehind)
{
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(getClassObject_(CLSID_Communications, IID_IClassFactory, factory.OutVoid()), S_OK);
    EXPECT_EQ(canUnload_(), S_FALSE) << "a live factory keeps the code loaded";
    for (IID iid : {IID_IUnknown, IID_IClassFactory}) {
        com::Ptr<IUnknown> same;
        EXPECT_EQ(factory->QueryInterface(iid, same.OutVoid()), S_OK);
        EXPECT_TRUE(com::SameObject(same.Get(), factory.Get()));
    }
    void* object = &object;
    EXPECT_EQ(factory->QueryInterface(IID_ICommunications, &object), E_NOINTERFACE);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ICommunications, nullptr), E_INVALIDARG);
    // The class exists but does not offer this interface, so the object made for the query has to
    // be destroyed again. The last check of this test would find it if it were left over.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    // The lock belongs to the library and not to the factory: it outlasts the factory released
    // next, and another factory object takes it away further down.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnload_(), S_FALSE) << "a server lock is held";
    {
        com::Ptr<IClassFactory> again;
        ASSERT_EQ(getClassObject_(CLSID_Communications, IID_IUnknown, again.OutVoid()), S_OK);
        EXPECT_EQ(again->LockServer(0), S_OK);
    }
    // S_OK needs every count back at zero: both factories, the server lock and the object of the
    // failed creation.
    EXPECT_EQ(canUnload_(), S_OK) << "the failed creation destroyed its object";
}

TEST_F(Host, UnregisterRemovesTheKeysWithEverythingUnderThem)
{
    ASSERT_EQ(register_(), S_OK);
    auto store = os::UserRegistry();
    // Registration does not write this nested key, so it goes away only if the removal takes whole
    // subtrees.
    ASSERT_TRUE(store.SetValue("Software\\Classes\\QuarrInc.Communications\\Extra\\Deeper", "x",
                               os::RegValue::Text("y")));
    // A neighbour below the same CLSID parent, to show that the removal stops at the library's own
    // class.
    ASSERT_TRUE(store.SetValue("Software\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}", "",
                               os::RegValue::Text("another class")));
    EXPECT_EQ(unregister_(), S_OK);
    for (const char* key : {"Software\\Classes\\CLSID\\{2DF62B00-2765-11D4-A597-0060B0FCE1AD}",
                            "Software\\Classes\\QuarrInc.Communications.1", "Software\\Classes\\QuarrInc.Communications"})
        EXPECT_FALSE(store.KeyExists(key)) << key;
    EXPECT_TRUE(store.KeyExists("Software\\Classes\\CLSID\\{00000000-0000-0000-0000-000000000001}"))
        << "other classes stay";
    EXPECT_EQ(unregister_(), S_OK) << "nothing left to remove is no failure";
}

TEST_F(Host, RegistrationFailsWhenTheStoreCannotBeWritten)
{
    // The settings folder lies below a plain file: nothing can be saved there.
    const auto blocker = dir_.path() / "not-a-folder";
    std::ofstream(blocker) << "x";
    // The folder is changed after the library was loaded, so the calls below also require that the
    // location is looked up anew and not kept from SetUp.
    env_.Set("XDG_CONFIG_HOME", (blocker / "config").c_str());
    EXPECT_EQ(register_(), E_FAIL);
    EXPECT_EQ(unregister_(), E_FAIL);
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID_Communications, nullptr, CLSCTX_INPROC_SERVER, IID_ICommunications, &object),
              REGDB_E_CLASSNOTREG);
    // An entry object still works; its paths are only not kept.
    QVLCommunications* comm = nullptr;
    ASSERT_EQ(create_(&comm), S_OK);
    // Setting a path reports success even here, so a caller does not learn from the result that
    // the value will be lost.
    EXPECT_EQ(comm->SetLocalPath(u"/x"), S_OK);
    EXPECT_EQ(comm->Release(), 0u);
}

TEST_F(Host, SelectedFileListThroughTheExports)
{
    auto add = library_->Function<AddFileFn>("hlc_AddFileToList");
    auto get = library_->Function<GetFileFn>("hlc_GetSelectedFile");
    auto clear = library_->Function<ClearFilesFn>("hlc_ClearSelectedFiles");
    ASSERT_TRUE(add && get && clear);
    // The list is kept inside the library and not in an object, so the test empties it first
    // rather than rely on what came before.
    clear();
    EXPECT_NE(add("/tmp/one.job"), 0);
    EXPECT_NE(add("/tmp/two.job"), 0);
    char buffer[64];
    // Each successful call returns 1 and moves on to the next file, in the order in which they
    // were added; 0 marks the end of the list.
    EXPECT_EQ(get(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/tmp/one.job");
    EXPECT_EQ(get(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "/tmp/two.job");
    EXPECT_EQ(get(buffer, sizeof buffer), 0);
    clear();
    EXPECT_EQ(get(buffer, sizeof buffer), 0);
}

}  // namespace
