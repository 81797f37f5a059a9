// A VMX block's receiving side as a line delivers it: after noise, split
// anywhere, cut by a pause anywhere (the STX's line end too), a line past
// the buffer, and a cancel while waiting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nerabell/vmx/blockreader.h"
#include "nerabell/vmx/vmxblock.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

namespace nerabell {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Got = VmxBlockReader::Got;

const std::string kVmxReaderLines = "00NMheader\r\n10NMJROAD A\r\n08KI1,2,3\r\n\x03" "01234\r\n";

// Steps the reader on `link` until it waits or ends; each line read is
// added to `lines`. The last step's outcome.
Got StepVmxReaderOn(VmxBlockReader& reader, transport::ByteTransport& link, transport::WaitContext& waits,
                    std::vector<std::string>* lines) {
    for (;;) {
        std::string line;
        const Got got = reader.Next(link, waits, 500ms, &line);
        if (got == Got::Line)
            lines->push_back(line);
        else if (got != Got::Started)
            return got;
    }
}

TEST(VmxBlockReader, LinesAreReadAfterNoiseWhereverTheLineSplitsOrPausesInThem) {
    const std::vector<std::string> expected = {"00NMheader\r\n", "10NMJROAD A\r\n", "08KI1,2,3\r\n",
                                               "\x03" "01234\r\n"};
    os::ManualClock clock;
    for (const std::string& noise : {""s, "\xff\r\n08KI9\r\n\x03\x80"s}) {
        const std::string bytes = noise + "\x02\r\n" + kVmxReaderLines;
        for (size_t at = 0; at <= bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "noise " << noise.size() << " at " << at);
            // Split: the rest follows at once. Paused: the line falls
            // silent, the reader waits, then the rest comes.
            for (bool paused : {false, true}) {
                transport::WaitContext waits(&clock);
                VmxBlockReader reader;
                std::vector<std::string> lines;
                if (paused) {
                    testsupport::PiecesLink first({bytes.substr(0, at)});
                    EXPECT_EQ(StepVmxReaderOn(reader, first, waits, &lines), Got::Waiting);
                    testsupport::PiecesLink rest({bytes.substr(at)});
                    EXPECT_EQ(StepVmxReaderOn(reader, rest, waits, &lines), Got::Waiting);
                } else {
                    auto link = testsupport::PiecesLink::SplitAt(bytes, at);
                    EXPECT_EQ(StepVmxReaderOn(reader, link, waits, &lines), Got::Waiting);
                }
                EXPECT_TRUE(reader.Started());
                EXPECT_EQ(lines, expected) << (paused ? "paused" : "split");
            }
        }
    }
}

TEST(VmxBlockReader, ALineBeyondTheBufferAndACancelEndTheRead) {
    os::ManualClock clock;
    {
        transport::WaitContext waits(&clock);
        VmxBlockReader reader;
        testsupport::PiecesLink link({"\x02\r\n" + std::string(kVmxLineBuffer + 1, 'x') + "\r\n"});
        std::vector<std::string> lines;
        EXPECT_EQ(StepVmxReaderOn(reader, link, waits, &lines), Got::TooLong);
        EXPECT_TRUE(lines.empty());
    }
    // Cancelled before the STX, inside its line end and inside a line:
    // what came is kept, and the block goes on once the cancel is taken back.
    const std::pair<std::string, std::string> cuts[] = {
        {"\x7f", "\x02\r\n00NMheader\r\n"}, {"\x02\r", "\n00NMheader\r\n"}, {"\x02\r\n00NMhea", "der\r\n"}};
    for (const auto& [before, after] : cuts) {
        SCOPED_TRACE(before.size());
        transport::WaitContext waits(&clock);
        VmxBlockReader reader;
        testsupport::PiecesLink link({before});
        waits.Cancel();
        std::vector<std::string> lines;
        EXPECT_EQ(StepVmxReaderOn(reader, link, waits, &lines), Got::Stopped);
        EXPECT_TRUE(lines.empty());
        waits.ClearCancel();
        testsupport::PiecesLink rest({after});
        EXPECT_EQ(StepVmxReaderOn(reader, rest, waits, &lines), Got::Waiting);
        EXPECT_EQ(lines, std::vector<std::string>{"00NMheader\r\n"});
    }
}

}  // namespace
}  // namespace nerabell
