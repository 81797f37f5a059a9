/*
 * Checks the plugin calls from outside, against stub libraries that log what they receive. The
 * fixture points the stubs' log at a temporary file, records message boxes instead of showing them
 * and gives the calls a registry of their own, so a test can read the log, the boxes and the
 * registry afterwards. Two further tests cover the program record and the UTF-8 widening by
 * themselves.
 */
#include "win/apps/trelvun/trelvun/plugins/plugins.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testsupport/realdata.h"
#include "win/apps/trelvun/trelvun/plugins/pluginabi.h"
#include "win/winext/msgboxr.h"

namespace {

using Result = VPluginCalls::Result;

TEST(ProgramIdentity, SeventeenBytesNamePaddedThenVersion) {
    const PKestrovaProgramID id("Orbelle", 4, 21);
    // Eight name characters, a zero byte, then two 32-bit numbers with the low byte first: 8 + 1 +
    // 4 + 4 = 17, with the 4 at offset 9 and the 21 at offset 13.
    const unsigned char expected[] = {'O', 'r', 'b', 'e', 'l', 'l', 'e', ' ', 0, 4, 0, 0, 0, 21, 0, 0, 0};
    // Has to stop the test on failure, since std::equal below reads as many bytes of expected as
    // the record holds.
    ASSERT_EQ(id.Record().size(), 17u);
    EXPECT_TRUE(std::equal(id.Record().begin(), id.Record().end(), expected));
    struct Case {
        const char* name;
        const char* stored;
    } cases[] = {{"Orbelle", "Orbelle "}, {"LongerThanEight", "LongerTh"}, {"", "        "}};
    for (const Case& c : cases) {
        // -1 and 70000 come back unchanged only if both numbers keep their sign and more than 16
        // bits.
        const PKestrovaProgramID other(c.name, -1, 70000);
        EXPECT_EQ(other.Name(), c.stored);
        EXPECT_EQ(other.Record()[8], 0);
        const PKestrovaProgramID received(other.Record().data());
        EXPECT_EQ(received.Major(), -1);
        EXPECT_EQ(received.Minor(), 70000);
    }
}

TEST(WideText, Utf8Decoded) {
    EXPECT_EQ(sWidenUtf8("/data/transfer/"), L"/data/transfer/");
    // The literal is split because a hex escape takes in every hex digit that follows it, and the
    // e of "es" is one.
    EXPECT_EQ(sWidenUtf8("/donn\xc3\xa9" "es/"), L"/donn\u00e9es/");
    EXPECT_EQ(sWidenUtf8("\xe2\x82\xac"), L"\u20ac");
    EXPECT_EQ(sWidenUtf8("a\xff" "b"), L"a\uFFFD" L"b");
    EXPECT_EQ(sWidenUtf8("cut\xc3"), L"cut\uFFFD");
}

class PluginCalls : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORBELLE_PLUGIN_LOG", log.c_str(), 1);
        // boxes dies with the fixture, so the presenter it replaces is kept and put back in
        // TearDown.
        previous_ = vSetMessageBoxPresenter(&boxes);
    }
    void TearDown() override {
        vSetMessageBoxPresenter(previous_);
        unsetenv("ORBELLE_PLUGIN_LOG");
    }
    // Gives an empty string when no stub has written, because the file does not exist then.
    std::string Log() {
        std::ifstream in(log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Brand() {
        const auto value = registry.GetValue("Software\\Travek\\Zuvex32\\Brand", "Brand Index");
        return value ? value->data : "(none)";
    }
    // A library that is still open shows up by its path among the process's mapped files; any part
    // of the path matches, a folder name too.
    bool Loaded(const char* fileName) {
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find(fileName) != std::string::npos)
                return true;
        return false;
    }

    testsupport::TempDir dir;
    std::string log = (dir / "calls.log").string();
    os::RegistryStore registry{dir / "registry.ini"};
    VRecordingMessageBoxPresenter boxes;
    VMessageBoxPresenter* previous_ = nullptr;
};

TEST_F(PluginCalls, EachEntryGetsItsArgumentsAndTheLibraryIsUnloaded) {
    VPluginCalls calls(STUB_FOLDER, registry);
    EXPECT_EQ(calls.ConvertToRinex(nullptr, "/usr/share/orbelle/SYSTEM/XML/"), Result::Called);
    EXPECT_EQ(calls.ConfigureReceiverSeries(nullptr, 1, "/opt/orbelle/bin/"), Result::Called);
    EXPECT_EQ(calls.ConfigureReceiverSeries(nullptr, 0, "/opt/orbelle/bin/"), Result::Called);
    EXPECT_EQ(calls.ConfigureBinaryReceiver(nullptr, 1), Result::Called);
    EXPECT_EQ(Brand(), "1");
    // The stub writes characters from 128 up as decimal numbers: e with an acute accent is 0xE9,
    // hence U+233 in the log. Its entry returns 0 where the others return 1, and the call still
    // counts as Called.
    EXPECT_EQ(calls.DownloadBluetooth("/home/u/donn\xc3\xa9" "es/"), Result::Called);
    EXPECT_EQ(Log(),
              "ShowRinexConversionDlg|/usr/share/orbelle/SYSTEM/XML/|4f7262656c6c6520000400000015000000|0\n"
              "ShowPowerupConfigDlg|0|1|/opt/orbelle/bin/\n"
              "ShowPowerupConfigDlg|0|0|/opt/orbelle/bin/\n"
              "ShowZuvexDlg\n"
              "CreateBluetoothDialog|/home/u/donnU+233es/\n");
    EXPECT_EQ(Brand(), "1") << "the Bluetooth download leaves the brand alone";
    EXPECT_TRUE(boxes.Boxes().empty());
    // calls is still alive here, so the libraries have to be released by the calls themselves and
    // not by its destructor.
    for (const char* lib : {"libkestrova.so", "libhalvork.so", "libzuvex32.so", "liblissomar.so"})
        EXPECT_FALSE(Loaded(lib)) << lib << " stays loaded";
}

struct Failure {
    const char* what;
    Result (*call)(VPluginCalls&);
    const char* text;
    const char* caption;
};

// Bluetooth is left out because its text differs between a missing library and a missing entry,
// while these texts serve both tests.
const Failure kFailures[] = {
    {"rinex", [](VPluginCalls& c) { return c.ConvertToRinex(nullptr, "/x/"); },
     "A required program file 'kestrova.dll' is either missing or corrupt.", "Orbelle"},
    {"zuvex", [](VPluginCalls& c) { return c.ConfigureBinaryReceiver(nullptr, 1); },
     "A required DLL 'zuvex32.dll' is either missing or corrupt.", "Orbelle"},
    {"halvork", [](VPluginCalls& c) { return c.ConfigureReceiverSeries(nullptr, 1, "/x/"); },
     "A required DLL 'halvork.dll' is either missing or corrupt.", "Orbelle"},
};

TEST_F(PluginCalls, ALibraryNotBuiltIsNotInstalled) {
    VPluginCalls calls(dir.path(), registry);
    for (const Failure& f : kFailures) {
        EXPECT_EQ(f.call(calls), Result::NotInstalled) << f.what;
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back().text, f.text);
        EXPECT_EQ(boxes.Boxes().back().caption, f.caption);
    }
    EXPECT_EQ(Brand(), "0") << "written before the library is looked for";
    EXPECT_EQ(calls.DownloadBluetooth("/x/"), Result::NotInstalled);
    EXPECT_EQ(boxes.Boxes().back().text, "Could not load Lissomar.dll");
    EXPECT_EQ(boxes.Boxes().back().caption, "HLQ Bluetooth Download");
    // Three boxes from the table and one for Bluetooth: a failed call shows one box, not several.
    EXPECT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_EQ(Log(), "");
}

TEST_F(PluginCalls, ALibraryWithoutItsEntryIsReportedTheSameWay) {
    // These stubs load but export none of the entries, so the calls get past loading and fail at
    // the lookup.
    VPluginCalls calls(STUB_NOENTRY_FOLDER, registry);
    for (const Failure& f : kFailures) {
        EXPECT_EQ(f.call(calls), Result::EntryMissing) << f.what;
        ASSERT_FALSE(boxes.Boxes().empty());
        EXPECT_EQ(boxes.Boxes().back().text, f.text);
    }
    EXPECT_EQ(calls.DownloadBluetooth("/x/"), Result::EntryMissing);
    EXPECT_EQ(boxes.Boxes().back().text, "Invalid version of Lissomar.dll");
    EXPECT_EQ(boxes.Boxes().size(), 4u);
    EXPECT_FALSE(Loaded("stubs-noentry"));
}

}  // namespace
