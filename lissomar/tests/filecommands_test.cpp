/*
 * Checks the receiver's file commands and the text helpers around them. Names, directory entries
 * and port weights are tested as plain functions on fixed input. The command tests go through a
 * SocketLink, whose simulator answers over a socket and keeps the commands it heard, so a test can
 * check both the parsed answer and the exact text sent.
 */
#include "lissomar/core/filecommands.h"

#include <gtest/gtest.h>

#include <cstring>

#include "lissomar/core/comport.h"
#include "lissomar/core/strings.h"
#include "lissomar/tests/linkfixture.h"

namespace lissomar {
namespace {

using testing::SimHvReceiver;
using testing::SocketLink;

TEST(ReceiverFileNames, OnlyPlainShortNamesReachCommandsAndPaths) {
    // Twelve characters is the longest name accepted; the thirteen digits below are refused.
    for (const char* ok : {"A", "LOG00001.GPS", "a-b_c.d", "123456789012"})
        EXPECT_TRUE(IsSafeReceiverFileName(ok)) << ok;
    // The name with a line break has ten characters, so its length alone would pass. It must be
    // refused because the break would end the command and start another.
    for (const char* bad : {"", ".", "..", "1234567890123", "a/b", "..\\x", "a b", "X\r\ndisk fo", "n\xc3\xa9"})
        EXPECT_FALSE(IsSafeReceiverFileName(bad)) << bad;
}

TEST(DirectoryEntries, ShowTheirDateTimeSizeAndWholeName) {
    uint8_t message[28] = {};
    std::memcpy(message, "ABCDEFGHIJKL", 12);  // twelve characters, no zero
    // The size field follows the name directly. Its 0xFF bytes would run into the name if reading
    // did not stop after twelve characters.
    message[12] = 0xFF;
    message[13] = 0xFF;
    message[14] = 0xFF;
    message[15] = 0xFF;
    // Date and time are decimal digits packed into one number: 20090902 is 2009, 09, 02 and 231037
    // is 23, 10, 37.
    const uint32_t date = 20090902, time = 231037;
    std::memcpy(message + 20, &date, 4);
    std::memcpy(message + 24, &time, 4);
    DirectoryEntry e = EntryFromMessage(message, sizeof message);
    EXPECT_EQ(EntryName(e), "ABCDEFGHIJKL");
    EXPECT_EQ(DateText(e), "2009:09:02 23:10:37");
    EXPECT_EQ(SizeText(e), "-1") << "shown signed";
    // A message of five bytes still gives the part of the name that arrived; the fields beyond its
    // end read as zero.
    DirectoryEntry shortOne = EntryFromMessage(message, 5);
    EXPECT_EQ(EntryName(shortOne), "ABCDE");
    EXPECT_EQ(shortOne.size, 0u);
}

TEST(ReceiverCommands, ListDeleteAndFormatTheCard) {
    SocketLink s({});
    // The time 10203 has lost its leading zero and must be shown as 01:02:03.
    s.sim->AddCardFile("A.GPS", "aaa", 20240101, 10203);
    s.sim->AddCardFile("B.GPS", "bbbb");
    s.sim->AddCardFile("C.GPS", "c");
    std::vector<DirectoryEntry> list = ListDirectory(s.link);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(EntryName(list[0]), "A.GPS");
    EXPECT_EQ(list[0].size, 3u);
    EXPECT_EQ(DateText(list[0]), "2024:01:01 01:02:03");

    EXPECT_TRUE(DeleteReceiverFile(s.link, "B.GPS"));
    // The refused name sends nothing: C.GPS is still listed afterwards, and the count below finds
    // a single "disk format", the one from FormatCard.
    EXPECT_FALSE(DeleteReceiverFile(s.link, "C.GPS\r\ndisk format"));
    list = ListDirectory(s.link);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(EntryName(list[1]), "C.GPS");

    EXPECT_TRUE(FormatCard(s.link).empty()) << "an empty card answers one nameless entry";
    const auto heard = s.sim->Commands();
    // Two listings are asked for above; the third is the one FormatCard makes after formatting to
    // return what is left on the card.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "log direntb"), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "del file B.GPS"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "disk format"), 1);
}

TEST(ReceiverCommands, BluetoothSessionOpensInBinaryModeAndModelComesFromTheName) {
    SocketLink s({});
    OpenBluetoothSession(s.link);
    EXPECT_EQ(s.sim->Commands(),
              (std::vector<std::string>{"unlogall thisport", "interfacemode thisport VAVUZOD VAVUZOD OFF"}));
    // DX is looked for before RX, so a name with both gives DX. A name with neither falls back to
    // the plain R model.
    struct Case {
        std::u16string name;
        uint32_t text;
    } cases[] = {{u"HvE DX 12", kTextModelDx}, {u"HvK RX 3", kTextModelRx}, {u"HvK 7", kTextModelR},
                 {u"DX RX", kTextModelDx}};
    for (const auto& c : cases)
        EXPECT_EQ(ModelTextFromName(c.name), c.text);
}

TEST(ReceiverCommands, ModelQueryReadsTheVersionText) {
    for (const char* model : {"RX", "DX", "R"}) {
        SocketLink s({.model = model});
        const std::string token = QueryModelSerial(s.link);
        // The R model has no token of its own in the answer: it comes back as UNKNOWN, which the
        // next step turns into the R text.
        EXPECT_EQ(token, std::string(model) == "R" ? "UNKNOWN" : model);
        EXPECT_EQ(Text(ModelTextFromToken(token)),
                  std::string(model) == "DX" ? "HalvorE DX" : std::string(model) == "RX" ? "HalvorK RX" : "HalvorK R");
    }
}

TEST(SerialPortNames, SortByTheirWeight) {
    // These weights equal the sum of each character's code times its position from zero. COM1 is
    // 79*1 + 77*2 + 49*3 = 380, and COM10 adds 48*4 for 572. The order is therefore not numeric:
    // COM20 (575) comes before COM11 (576).
    EXPECT_EQ(PortNameWeight("COM1"), 380);
    EXPECT_EQ(PortNameWeight("COM2"), 383);
    EXPECT_EQ(PortNameWeight("COM9"), 404);
    EXPECT_EQ(PortNameWeight("COM10"), 572);
    EXPECT_EQ(PortNameWeight("COM20"), 575);
    EXPECT_EQ(PortNameWeight("COM11"), 576);
    std::vector<std::string> names{"COM11", "COM1", "COM20", "COM2", "COM10"};
    SortPortNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM10", "COM20", "COM11"}));
    // Labels sort by their number's name alone.
    std::vector<std::string> labels{"COM11 (/dev/ttyS10)", "COM2 (/dev/ttyUSB0)", "COM10 (/dev/a)", "COM1 (/dev/zz)"};
    SortPortNames(labels);
    EXPECT_EQ(labels, (std::vector<std::string>{"COM1 (/dev/zz)", "COM2 (/dev/ttyUSB0)", "COM10 (/dev/a)",
                                                "COM11 (/dev/ttyS10)"}));
}

}  // namespace
}  // namespace lissomar
