// The remote job access and the export filters over the stand-in device.

#include <gtest/gtest.h>

#include "gantrel/classes.h"
#include "gantrel/module.h"
#include "gantrel/tests/jobfixture.h"
#include "platform/com/taskmem.h"
#include "platform/os/atomicfile.h"
#include "platform/wince/rapi.h"

using namespace gantrel;
using namespace gantreltest;
namespace fs = std::filesystem;

namespace {

com::Bstr B(const char16_t* text) { return com::Bstr::Copy(text); }
// Host paths go through UTF-8 to reach the UTF-16 text the interfaces take.
com::Bstr B(const fs::path& path) { return com::Bstr::Copy(com::Utf8ToWide(path.string())); }

// Since 7 is odd, each run of 256 bytes holds every byte value once, starting 3, 10, 17. A copy
// that stops at a zero byte or changes line ends would therefore be noticed.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// Goes through the class factory as a client would, so the class's registration in the module is
// tested along with it.
com::Ptr<ICePellionJob> NewAccess()
{
    com::Ptr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject(CLSID_CePellionJob, IID_IClassFactory, factory.OutVoid()), S_OK);
    com::Ptr<ICePellionJob> access;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_ICePellionJob, access.OutVoid()), S_OK);
    return access;
}

// The service's site: a destination stream that keeps what is written, or
// stores only part of each write.
class Site final : public ICeFileFilterSite, public IStream {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The site lives on the test's stack, so the counts are fixed and Release never deletes it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void* data, ULONG size, ULONG* written) override
    {
        // A short write still returns S_OK, so only the count in `written` tells the filter that
        // data is missing. With 100 bytes offered, 50 are kept and reported.
        const ULONG taken = shortWrites ? size / 2 : size;
        bytes.append(static_cast<const char*>(data), taken);
        *written = taken;
        return S_OK;
    }
    HRESULT OpenSourceFile(int, void**) override { return E_NOTIMPL; }
    // The stream is the site itself. The cast matters because the result passes through a void
    // pointer, and the IStream base need not have the same address as the whole object.
    HRESULT OpenDestinationFile(int how, const char*, void** object) override
    {
        EXPECT_EQ(how, kFlatFile);
        *object = static_cast<IStream*>(this);
        return S_OK;
    }
    HRESULT CloseSourceFile(IUnknown*) override { return S_OK; }
    HRESULT CloseDestinationFile(int32_t keep, IUnknown*) override
    {
        // `kept` stays at -1 until a close arrives, which sets "never closed" apart from "closed
        // without keeping".
        kept = keep;
        ++closed;
        return S_OK;
    }
    HRESULT ReportProgress(uint32_t) override { return S_OK; }
    HRESULT ReportLoss(uint32_t, uint32_t) override { return S_OK; }

    std::string bytes;
    bool shortWrites = false;
    int32_t kept = -1;
    int closed = 0;
};

CFF_SOURCEFILE Source(const char* name, const char* ext)
{
    CFF_SOURCEFILE s{};
    // The name and the extension travel separately, without a dot. snprintf cuts an overlong one
    // to the field and still terminates it.
    std::snprintf(s.szFilename, sizeof s.szFilename, "%s", name);
    std::snprintf(s.szExtension, sizeof s.szExtension, "%s", ext);
    return s;
}

// Provides the sample job and a 2500-byte file that is not a job, with a separate host folder for
// what is transferred.
class Remote : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeSampleJob(device_.clock(), kSamplePath);
        std::ofstream(device_.JobFolder() / "JOB1.sta.bak", std::ios::binary) << Pattern(2500);
        // The read-only bit is set as well, so that a transfer which cleared all attributes
        // instead of just the archive bit would be caught.
        wince::CeSetFileAttributes(u"\\My Documents\\Travek Pellion\\JOB1.sta",
                                   wince::FILE_ATTRIBUTE_ARCHIVE | wince::FILE_ATTRIBUTE_READONLY);
    }
    fs::path Out(const char* name) const { return out_.path() / name; }
    Device device_;
    testsupport::TempDir out_;
};

}  // namespace

TEST_F(Remote, EveryCallFailsBeforeTheConnectionAndASecondConnectIsAtOnce)
{
    auto access = NewAccess();
    PellionJobList* list = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(access->GetFileList(B(u"\\My Documents\\Travek Pellion\\*.*").Get(), &list, &count), E_FAIL);
    EXPECT_EQ(access->TransferFile(B(kSamplePath).Get(), B(Out("a")).Get()), E_FAIL);
    // Connecting again on a connected object succeeds and needs no disconnect in between.
    EXPECT_EQ(access->InitializeConnection(), S_OK);
    EXPECT_EQ(access->InitializeConnection(), S_OK);
}

TEST(RemoteNoDevice, ConnectingWithoutADeviceFails)
{
    Device device;
    // Declared after the device, so the root it overrides is put back before the device ends.
    ostest::ScopedEnv env;
    env.Set("ORBELLE_HANDHELD_ROOT", (device.root() / "absent").c_str());
    auto access = NewAccess();
    EXPECT_EQ(access->InitializeConnection(), E_FAIL);
    PellionJobList* list = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(access->GetFileList(B(u"\\*").Get(), &list, &count), E_FAIL);
}

TEST_F(Remote, ListsTheFolderInRecordsOf276Bytes)
{
    auto access = NewAccess();
    ASSERT_EQ(access->InitializeConnection(), S_OK);
    PellionJobList* list = nullptr;
    // A count of 9 shows that an empty listing really writes 0. Finding no match is a success with
    // a null list, which leaves nothing to free.
    uint32_t count = 9;
    ASSERT_EQ(access->GetFileList(B(u"\\My Documents\\Travek Pellion\\*.kin").Get(), &list, &count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);

    const auto stamp = fs::file_time_type::clock::from_sys(SampleStart());
    // The file's time is fixed here so that the tick count below can be an exact number.
    fs::last_write_time(device_.JobFolder() / "JOB1.sta.bak", stamp);
    // Matching ignores letter case in the folder and in the pattern, and "job1*" takes in both
    // files.
    ASSERT_EQ(access->GetFileList(B(u"\\my documents\\travek pellion\\job1*").Get(), &list, &count), S_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(list[0].cFileName, "JOB1.sta");
    EXPECT_EQ(list[0].FileAttributes, wince::FILE_ATTRIBUTE_ARCHIVE | wince::FILE_ATTRIBUTE_READONLY);
    EXPECT_STREQ(list[1].cFileName, "JOB1.sta.bak");
    EXPECT_EQ(list[1].nFileSizeLow, 2500u);
    EXPECT_EQ(list[1].nFileSizeHigh, 0u);
    EXPECT_EQ(list[1].FileAttributes, wince::FILE_ATTRIBUTE_ARCHIVE);
    // A FILETIME counts 100-nanosecond steps since 1601 in two 32-bit halves. The 12891088800
    // seconds up to the sample's start, times 10000000, give the expected number.
    const uint64_t ticks = (uint64_t{list[1].ftLastWriteTime.dwHighDateTime} << 32) | list[1].ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks, 128910888000000000ull);  // 2009-07-03 10:00:00 UTC
    // The list is a single block that belongs to the caller.
    CoTaskMemFree(list);
}

TEST_F(Remote, JobFilesConvertOtherFilesCopyAndTheArchiveBitIsCleared)
{
    auto access = NewAccess();
    ASSERT_EQ(access->InitializeConnection(), S_OK);
    // The extension decides between conversion and plain copy, and "STA" in capitals still counts
    // as a job. "JOB1.sta.bak" below ends in another extension and is copied byte for byte.
    ASSERT_EQ(access->TransferFile(B(u"\\My Documents\\Travek Pellion\\JOB1.STA").Get(), B(Out("JOB1.stx")).Get()),
              S_OK);
    EXPECT_EQ(os::ReadWholeFile(Out("JOB1.stx")).value_or(""), Utf16File(kSampleXml));
    // Only the archive bit goes. The job had archive and read-only and keeps read-only; the backup
    // file had archive alone and ends with 0.
    EXPECT_EQ(wince::CeGetFileAttributes(kSamplePath), wince::FILE_ATTRIBUTE_READONLY);

    const char16_t* bak = u"\\My Documents\\Travek Pellion\\JOB1.sta.bak";
    ASSERT_EQ(access->TransferFile(B(bak).Get(), B(Out("copy")).Get()), S_OK);
    EXPECT_EQ(os::ReadWholeFile(Out("copy")).value_or(""), Pattern(2500));
    EXPECT_EQ(wince::CeGetFileAttributes(bak), 0u);
}

TEST_F(Remote, AFailedTransferKeepsTheArchiveBitAndTheOldFile)
{
    auto access = NewAccess();
    ASSERT_EQ(access->InitializeConnection(), S_OK);
    const char16_t* bak = u"\\My Documents\\Travek Pellion\\JOB1.sta.bak";
    // The target folder does not exist, so nothing can be stored. The archive bit must survive, as
    // it marks the file as still to be fetched.
    EXPECT_EQ(access->TransferFile(B(bak).Get(), B(Out("no/such/folder/copy")).Get()), E_FAIL);
    EXPECT_EQ(wince::CeGetFileAttributes(bak), wince::FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(access->TransferFile(B(u"\\My Documents\\Travek Pellion\\NONE.sta").Get(), B(Out("x")).Get()),
              E_FAIL);
    EXPECT_FALSE(fs::exists(Out("x")));
}

TEST_F(Remote, FilterConvertsOnceIntoTheSitesStreamAndClearsTheArchiveBit)
{
    ICeFileFilter* filter = nullptr;
    com::Ptr<IClassFactory> factory;
    ASSERT_EQ(GetClassObject(CLSID_PellionStaticFilterClass, IID_IClassFactory, factory.OutVoid()), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICeFileFilter, reinterpret_cast<void**>(&filter)), S_OK);
    // CreateInstance returned one reference, and Adopt makes this pointer its owner.
    auto owned = com::Ptr<ICeFileFilter>::Adopt(filter);
    Site site;
    CFF_CONVERTINFO info{0, nullptr, 0, &site};
    CFF_SOURCEFILE source = Source("JOB1", "sta");
    CF_ERROR error = S_OK;
    // The first argument is the number of the conversion, and only number 0 exists. Asking for 1
    // before anything was converted shows that the answer depends on that number alone, and the
    // site's destination is not touched.
    EXPECT_EQ(filter->NextConvertFile(1, &info, &source, nullptr, nullptr, &error), kNoMoreConversions);
    EXPECT_EQ(site.closed, 0);

    // The source has no folder; the filter looks for it among the device's jobs.
    ASSERT_EQ(filter->NextConvertFile(0, &info, &source, nullptr, nullptr, &error), S_OK);
    EXPECT_EQ(site.bytes, Utf16File(kSampleXml));
    EXPECT_EQ(site.kept, 1);
    EXPECT_EQ(wince::CeGetFileAttributes(kSamplePath), wince::FILE_ATTRIBUTE_READONLY);
}

TEST_F(Remote, AFilterWriteStoredShortFailsAndKeepsTheArchiveBit)
{
    auto filter = com::Ptr<ICeFileFilter>::Adopt(NewFilter());
    Site site;
    site.shortWrites = true;
    CFF_CONVERTINFO info{0, nullptr, 0, &site};
    CFF_SOURCEFILE source = Source("JOB1", "sta");
    CF_ERROR error = S_OK;
    // Every write reports half its size, so the export fails and the archive bit stays set. The
    // destination is still closed exactly once, with the keep flag at 1.
    EXPECT_EQ(filter->NextConvertFile(0, &info, &source, nullptr, nullptr, &error), E_FAIL);
    EXPECT_EQ(error, E_FAIL);
    EXPECT_EQ(site.kept, 1);
    EXPECT_EQ(site.closed, 1);
    EXPECT_NE(wince::CeGetFileAttributes(kSamplePath) & wince::FILE_ATTRIBUTE_ARCHIVE, 0u);

    // A name that climbs out of the job folder is turned down. The return value is E_FAIL, as for
    // other failures, and the particular reason is given in `error`.
    CFF_SOURCEFILE outside = Source("..\\..\\x", "sta");
    EXPECT_EQ(filter->NextConvertFile(0, &info, &outside, nullptr, nullptr, &error), E_FAIL);
    EXPECT_EQ(error, E_INVALIDARG);
}
