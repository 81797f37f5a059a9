/*
 * Checks the COM layer through its public calls: length-prefixed strings and their UTF-8
 * conversion, GUID text, reference counting, smart pointers and class activation. Counted is the
 * probe for lifetimes: its destructor raises a counter owned by the test, so a test can tell
 * whether the last Release really ended the object. The activation tests run on a fixture that
 * points the configuration directory at a temporary one before any registry call.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/activation.h"
#include "platform/com/bstr.h"
#include "platform/com/ptr.h"
#include "platform/com/taskmem.h"
#include "platform/os/registry.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace {

TEST(Bstr, HoldsLengthPrefixedUtf16)
{
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR s = SysAllocString(u"Ab\u00e9");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    uint32_t bytes;
    // The byte count sits in the four bytes before the first character; memcpy reads it without an
    // aliasing cast to uint32_t.
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(s) - 4, 4);
    EXPECT_EQ(bytes, 6u) << "the prefix counts bytes";
    // The terminator follows the 3 counted characters and is not part of the prefix: 3 * 2 = 6
    // bytes.
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);

    // A length-given string keeps inner zeros; no text gives zeros.
    BSTR inner = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(inner), 3u);
    EXPECT_EQ(inner[2], u'b');
    SysFreeString(inner);
    BSTR blank = SysAllocStringLen(nullptr, 2);
    // Three units are compared for a length of 2, so the terminator is checked as well.
    EXPECT_EQ(std::u16string_view(blank, 3), std::u16string_view(u"\0\0\0", 3));
    SysFreeString(blank);

    auto owned = com::Bstr::Copy(u"path");
    EXPECT_EQ(owned.Utf8(), "path");
    *owned.Out() = SysAllocString(u"next");
    EXPECT_EQ(owned.View(), u"next");
}

TEST(Bstr, ConvertsUtf8BothWays)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"COM1", u"COM1"},
        {"/home/\xc3\xa9t\xc3\xa9/\xe2\x82\xac", u"/home/\u00e9t\u00e9/\u20ac"},
        {"\xf0\x9f\x9b\xb0", u"\U0001F6F0"},  // outside the basic plane: a surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(com::Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(com::WideToUtf8(c.wide), c.utf8) << c.utf8;
    }
    // Broken input never reads past its end and becomes U+FFFD.
    struct Bad {
        std::string utf8;
        std::u16string wide;
    } bad[] = {
        {"a\xff" "b", u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},                     // cut short
        {"\xe2\x82", u"\uFFFD\uFFFD"},           // cut short
        {"\xc0\xaf", u"\uFFFD\uFFFD"},           // overlong
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"}, // a surrogate's code
    };
    for (const auto& c : bad)
        EXPECT_EQ(com::Utf8ToWide(c.utf8), c.wide);
    // A high surrogate with no partner also becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(com::WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd") << "a lone surrogate";
}

TEST(Guid, TextRoundTripsAndComparesAllBytes)
{
    constexpr GUID g = {0x2DF62B00, 0x2765, 0x11D4, {0xA5, 0x97, 0x00, 0x60, 0xB0, 0xFC, 0xE1, 0xAD}};
    EXPECT_EQ(com::GuidText(g), "{2DF62B00-2765-11D4-A597-0060B0FCE1AD}");
    auto back = com::ParseGuid("{2df62b00-2765-11d4-a597-0060b0fce1ad}");
    ASSERT_TRUE(back);
    EXPECT_TRUE(IsEqualGUID(*back, g));
    // Only the last byte differs, so a comparison that stops early would fail here.
    GUID last = g;
    last.Data4[7] ^= 1;
    EXPECT_FALSE(IsEqualGUID(last, g));
    // In turn: nothing, no braces, one digit short, a dash moved by one place, and a digit that is
    // not hexadecimal.
    for (const char* text : {"", "2DF62B00-2765-11D4-A597-0060B0FCE1AD", "{2DF62B00-2765-11D4-A597-0060B0FCE1A}",
                             "{2DF62B00-2765-11D4-A5970-060B0FCE1AD}", "{2DF62B0G-2765-11D4-A597-0060B0FCE1AD}"})
        EXPECT_FALSE(com::ParseGuid(text)) << text;
}

// An object that counts its deletions.
class Counted final : public IUnknown {
public:
    // The count starts at 0, so whoever creates the object must call AddRef before the first
    // Release.
    explicit Counted(int& deleted) : deleted_(deleted) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown))
            return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return count_.Increment(); }
    ULONG Release() override
    {
        // The count is kept in a local because the object's members are gone after the delete.
        ULONG n = count_.Decrement();
        if (n == 0)
            delete this;
        return n;
    }

private:
    // Private, so a Counted cannot live on the stack or be deleted from outside; it ends through
    // Release.
    ~Counted() { ++deleted_; }
    int& deleted_;
    com::RefCount count_;
};

TEST(RefCount, ThreadsAddAndReleaseWithoutLoss)
{
    int deleted = 0;
    auto* object = new Counted(deleted);
    // This reference holds the object while the threads run; without it, a thread's Release could
    // reach 0 and delete it under the others.
    object->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([object] {
            for (int i = 0; i < 20000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    // Joining first also makes it valid to read deleted, a plain int.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(deleted, 1);
}

TEST(Ptr, HoldsOneReferenceAndComparesIdentity)
{
    int deleted = 0;
    {
        auto a = com::Ptr<IUnknown>::Adopt(new Counted(deleted));
        a->AddRef();  // Adopt takes the caller's reference: give it one
        // The copy takes a second reference: a and b hold 2, and the end of the block brings that
        // to 0 and deletes the object once.
        auto b = a;
        EXPECT_TRUE(com::SameObject(a.Get(), b.Get()));
        int other = 0;
        auto c = com::Ptr<IUnknown>::Adopt(new Counted(other));
        c->AddRef();
        EXPECT_FALSE(com::SameObject(a.Get(), c.Get()));
        EXPECT_TRUE(com::SameObject(nullptr, nullptr));
        EXPECT_FALSE(com::SameObject(a.Get(), nullptr));
    }
    EXPECT_EQ(deleted, 1);
    void* block = CoTaskMemAlloc(0);
    EXPECT_NE(block, nullptr);
    CoTaskMemFree(block);
}

class Activation : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
    // Declared after dir_, so it is destroyed before the directory its variable points to.
    ostest::ScopedEnv env_;
    void SetUp() override { env_.Set("XDG_CONFIG_HOME", dir_.path().c_str()); }
};

TEST_F(Activation, RefusesWhatIsNotRegisteredOrNotLoadable)
{
    constexpr CLSID clsid = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts as a non-null value, so the null check below proves that the failed call cleared it.
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    ASSERT_TRUE(os::UserRegistry().SetValue(com::ClassKey(clsid) + "\\InprocServer32", "",
                                            os::RegValue::Text((dir_.path() / "libmissing.so").string())));
    // The class is now registered but its library does not exist, which gives a different error
    // from an unknown class.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
    // Short numbers are padded with zeros: 0x1 becomes 0001, and the first two bytes 1, 2 become
    // 0102.
    EXPECT_EQ(com::ClassKey(clsid), "Software\\Classes\\CLSID\\{12345678-0001-0002-0102-030405060708}");

    int deleted = 0;
    auto* outer = new Counted(deleted);
    outer->AddRef();
    // The library is still missing, so this answer shows that an outer object is refused before
    // any load is reported as failed.
    EXPECT_EQ(CoCreateInstance(clsid, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    outer->Release();
}

}  // namespace
