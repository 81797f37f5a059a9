// The QNT receivers' replies without a line: hexadecimal replies, card
// directories and status, card names, error texts and the QNT2 frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/base/bytefield.h"
#include "nerabell/qnt/qnt1comm.h"
#include "nerabell/qnt/qnt2comm.h"
#include "platform/os/clock.h"
#include "testsupport/pieceslink.h"

using namespace nerabell;

namespace {

// Builds one 13-byte directory entry: seven name characters, the type letter, a zero, and the size
// as four little-endian bytes at offset 9. `padded` must be exactly seven characters long, or the
// size is written to the wrong place. The four '0' characters just make room for it.
std::string Entry(const std::string& padded, char letter, uint32_t size) {
    std::string e = padded + letter + '\0' + "0000";
    bytefield::PutLE<uint32_t>(&e[9], size);
    return e;
}

// Turns each entry into "name size tag" and frees the list, so a test must read other fields first
// and must not use the list afterwards.
std::vector<std::string> Names(DeviceFileEntry* list) {
    std::vector<std::string> names;
    for (DeviceFileEntry* e = list; e; e = e->next)
        names.push_back(std::string(e->name) + " " + std::to_string(e->size) + " " + std::to_string(e->tag));
    FreeDeviceFileList(list);
    return names;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(QntReplies, HexRepliesDecodeOrAreRefused) {
    struct Case {
        const char* chars;
        size_t maximum;
        HexReply result;
        std::vector<uint8_t> bytes;
    };
    // Three bytes with a maximum of three are still accepted, and upper and lower case digits may
    // be mixed. An odd number of digits is refused, and so is a leading blank, which
    // number-reading functions of the C library would skip.
    const Case cases[] = {
        {"", 10, HexReply::Ok, {}},
        {"00", 10, HexReply::Ok, {0}},
        {"01fFa0", 3, HexReply::Ok, {1, 0xFF, 0xA0}},
        {"010203", 2, HexReply::TooLong, {}},  // never cut: the status would be data
        {"0G", 10, HexReply::NotHex, {}},
        {"012", 10, HexReply::NotHex, {}},
        {" 1", 10, HexReply::NotHex, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chars);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(DecodeHexReply(c.chars, c.maximum, &bytes), c.result);
        // On a refusal just the result is checked; what the vector then holds is left open.
        if (c.result == HexReply::Ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

TEST(QntReplies, CardDirectoryPagesAndTypes) {
    // Sixteen entries and the continuation flag; an unknown letter keeps the
    // type before it; a zero first byte ends the page.
    std::string page;
    page += Entry("SITE1**", 'Z', 1234);
    page += Entry("NOTE***", 'Q', 5);
    page += Entry("ALM****", 'Y', 77);
    page += Entry("CARD1**", 'A', 9);
    // The stars fill each name to seven characters: F4 needs five of them, F10 four.
    for (int i = 4; i < 16; ++i)
        page += Entry("F" + std::to_string(i) + std::string(i < 10 ? 5 : 4, '*'), 'Y', static_cast<uint32_t>(i));
    // Follows 16 entries of 13 bytes, so the flag is at offset 208.
    page += '\1';
    // Passed in by address so that the last known type outlives an entry, and can carry over from
    // one page to the next.
    int32_t kind = 0;
    DeviceFileEntry* list = nullptr;
    // `tail` points at the link where the next entry goes and is moved on by the parser, so
    // several pages can be added to one list.
    DeviceFileEntry** tail = &list;
    EXPECT_TRUE(ParseQntDirectory(Bytes(page), &kind, &tail));
    std::vector<std::string> names = Names(list);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[0], "SITE1.QNT 1234 17");
    // The letter Q is unknown, so NOTE takes the extension and the tag 17 of SITE1 before it.
    EXPECT_EQ(names[1], "NOTE.QNT 5 17");
    EXPECT_EQ(names[2], "ALM.QN2 77 19");
    EXPECT_EQ(names[3], "CARD1.DWQ 9 15");
    EXPECT_EQ(names[15], "F15.QN2 15 19");

    page[kQntDirMoreFlag] = 0;
    // Names has freed the old list, so both pointers must be set afresh; the old tail would point
    // into released memory.
    list = nullptr;
    tail = &list;
    EXPECT_FALSE(ParseQntDirectory(Bytes(page), &kind, &tail));
    EXPECT_EQ(Names(list).size(), 16u);
    // Just 26 bytes: one entry and a zero one. The page ends before the place of the flag, which
    // counts as no further page.
    std::string shortPage = Entry("A******", 'Z', 1) + std::string(13, '\0');
    list = nullptr;
    tail = &list;
    EXPECT_FALSE(ParseQntDirectory(Bytes(shortPage), &kind, &tail));
    EXPECT_EQ(Names(list), std::vector<std::string>{"A.QNT 1 17"});
}

TEST(QntReplies, CardStatusOfBothReceivers) {
    QntCardStatus status;
    std::string reply(8, '\0');
    reply[2] = 0x49;  // EPROM, protected, battery low
    bytefield::PutLE<uint32_t>(&reply[4], 123456);
    ASSERT_TRUE(ParseQnt1CardStatus(Bytes(reply), &status));
    EXPECT_EQ(status.sizeK, 1);  // code 0
    EXPECT_EQ(status.type, "EPROM Card");
    EXPECT_TRUE(status.writeProtected);
    EXPECT_TRUE(status.batteryLow);
    EXPECT_EQ(status.freeBytes, 123456u);
    // With the other accepted codes of this test, 252 fits code / 4 + 1 in whole numbers: 0 gives
    // 1K, 30 gives 8K, 252 gives 64K and 4094 gives 1024K.
    bytefield::PutLE<uint16_t>(&reply[0], 252);
    reply[2] = 0;
    ASSERT_TRUE(ParseQnt1CardStatus(Bytes(reply), &status));
    EXPECT_EQ(status.sizeK, 64);
    EXPECT_EQ(status.type, "SRAM Card");
    // One byte less than the eight of a whole reply is refused.
    EXPECT_FALSE(ParseQnt1CardStatus(Bytes(reply.substr(0, 7)), &status));

    struct Case {
        uint16_t code;
        uint8_t flags, type, last;
        bool valid;
        int32_t kilobytes;
    };
    // Code 100 would come to 26K and is refused. Code 254 would come to 64K, but is refused once
    // for flags without 0x02, which both accepted rows have, and once for a last byte that is not
    // zero.
    const Case cases[] = {
        {30, 0x02, 0, 0, true, 8},      {4094, 0x0B, 0x40, 0, true, 1024}, {100, 0x02, 0, 0, false, 0},
        {254, 0x00, 0, 0, false, 0},    {254, 0x02, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string r(9, '\0');
        bytefield::PutLE<uint16_t>(&r[0], c.code);
        r[2] = static_cast<char>(c.flags);
        r[3] = static_cast<char>(c.type);
        r[8] = static_cast<char>(c.last);
        QntCardStatus s;
        ASSERT_EQ(ParseQnt2CardStatus(r, &s), c.valid);
        if (c.valid) {
            EXPECT_EQ(s.sizeK, c.kilobytes);
        }
    }
    // The length is given because the bytes include zeros, at which a plain C string would end.
    // 0x1E is code 30, already accepted above.
    ASSERT_TRUE(ParseQnt2CardStatus(std::string("\x1E\x00\x0B\x40\x00\x00\x00\x00\x00", 9), &status));
    EXPECT_EQ(status.type, "EPROM");
    EXPECT_TRUE(status.writeProtected);
}

TEST(QntReplies, CardNamesOfDisplayedNames) {
    struct Case {
        const char* displayed;
        bool qnt1Ok;
        const char* qnt1;
        bool qnt2Ok;
        std::string qnt2;
    };
    // QNT1 keeps the whole name, fills it with stars to seven characters and adds the type letter,
    // so CARDNAME with eight does not fit. QNT2 takes off the area letter first: CARDNAME becomes
    // ARDNAME and fits, LONGNAME has eight and does not, and C.QNT leaves nothing. SITE1 is
    // refused since S is no area. Names for the R area are filled with blanks and get no type
    // letter.
    const Case cases[] = {
        {"SITE1.QNT", true, "SITE1**Z", false, ""},
        {"CSITE1.QNT", true, "CSITE1*Z", true, std::string("SITE1**Z\0", 9)},
        {"RMEM.QN2", true, "RMEM***Y", true, std::string("MEM     \0", 9)},
        {"CARDNAME.DWQ", false, "", true, std::string("ARDNAMEA\0", 9)},
        {"CLONGNAME.QNT", false, "", false, ""},
        {"C.QNT", true, "C******Z", false, ""},
        {"CNOEXT", false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayed);
        std::string out;
        EXPECT_EQ(Qnt1CardName(c.displayed, KindOfName(c.displayed), &out), c.qnt1Ok);
        if (c.qnt1Ok) {
            EXPECT_EQ(out, c.qnt1);
        }
        // Emptied so that the name from the first function cannot pass for a result of the second.
        out.clear();
        EXPECT_EQ(Qnt2CardName(c.displayed, &out), c.qnt2Ok);
        if (c.qnt2Ok) {
            EXPECT_EQ(out, c.qnt2);
        }
    }
}

TEST(QntReplies, ErrorCodesBecomeTexts) {
    SerialSettings settings;
    QNT1Comm comm(&settings);
    // Codes 19 and 21 share one text, 20 and 84 get a text that carries the number, and 5 gets the
    // bare one. The comm object is reused, so each code must replace the text of the one before.
    const std::pair<int32_t, const char*> cases[] = {
        {17, "Card is not present"},
        {19, "Card is write protected"},
        {21, "Card is write protected"},
        {20, "Card error 20: the card refused the command."},
        {84, "Card error 84: the card refused the command."},
        {5, "Card error"},
        {3080, "Error getting response"},
        {3051, "Send error."},
    };
    for (const auto& [code, text] : cases) {
        comm.StoreErrorCode(code);
        EXPECT_EQ(comm.ErrorText(), text) << code;
        EXPECT_EQ(comm.ErrorCode(), code);
    }
}

TEST(QntReplies, Qnt2FramesAreBuiltAndChecked) {
    // A frame is 02 89 05, the code, a two-byte little-endian length, the data, a sum and 03. The
    // length is the data size plus 4. The sum is the low byte of code, length and data added up:
    // B0 + 04 + 00 = B4, and C6 + 05 + 00 + 53 = 11E, kept as 1E.
    EXPECT_EQ(BuildCardFrame(0xB0, {}), std::string("\x02\x89\x05\xB0\x04\x00\xB4\x03", 8));
    EXPECT_EQ(BuildCardFrame(0xC6, "S"), std::string("\x02\x89\x05\xC6\x05\x00S\x1E\x03", 9));

    const std::string sound = std::string("\x02\x89\x05\xC5\x06\x00\x00\x07\xD2\x03", 10);
    struct Case {
        const char* name;
        std::string frame;
        CardReply result;
    };
    std::string badSum = sound;
    badSum[8] = 0;
    std::string refused = sound;
    // The sum is left as it was and no longer matches, so the expected result also shows that a
    // refusal is recognised before the sum is checked.
    refused[3] = 21;
    std::string tooLong = sound;
    // The high byte makes the length 0x0306, or 774: 770 data bytes, more than the 512 allowed.
    tooLong[5] = 0x03;
    std::string tooShort = sound;
    tooShort[4] = 3;
    const Case cases[] = {
        {"sound", sound, CardReply::Ok},
        {"bad sum", badSum, CardReply::BadSum},
        {"refused", refused, CardReply::Refused},
        {"over 512 data bytes", tooLong, CardReply::BadLength},
        {"length below 4", tooShort, CardReply::BadLength},
        {"cut short", sound.substr(0, 8), CardReply::Short},
        {"no STX", "\x03" + sound.substr(1), CardReply::Short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t code = 0;
        std::string data;
        EXPECT_EQ(ParseCardReply(c.frame, &code, &data), c.result);
        // Code and data are compared for a sound frame only; for the others their contents are not
        // laid down.
        if (c.result == CardReply::Ok) {
            EXPECT_EQ(code, 0xC5);
            EXPECT_EQ(data, std::string("\x00\x07", 2));
        }
    }
}

TEST(QntReplies, Qnt2DirectoryPagesOfBothAreas) {
    // Entries of the memory area have blanks for padding and for the type letter. They are listed
    // as QN2, with the area letter R put in front of the name.
    std::string page = Entry("MEM1   ", ' ', 10) + Entry("DATA   ", ' ', 20) + std::string(13, '\0');
    page.resize(208, '\0');
    page += '\0';  // not the last page
    int32_t kind = 0;
    DeviceFileEntry* list = nullptr;
    DeviceFileEntry** tail = &list;
    // The result reads the other way round from ParseQntDirectory: a zero last byte, more pages to
    // come, gives false here, and a one gives true below.
    EXPECT_FALSE(ParseQnt2Directory(page, 'R', &kind, &tail));
    ASSERT_TRUE(list && list->next);
    // Read before Names, which frees the list. The value is 0 for the R page and 1 for the C page.
    EXPECT_EQ(list->modelData2[0], 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"RMEM1.QN2 10 19", "RDATA.QN2 20 19"}));

    // X is an unknown letter, so OBS2 keeps the type of OBS1, as on the other receiver's pages.
    page = Entry("OBS1***", 'Z', 300) + Entry("OBS2***", 'X', 1);
    page.resize(208, '\0');
    page += '\1';
    list = nullptr;
    tail = &list;
    kind = 0;
    EXPECT_TRUE(ParseQnt2Directory(page, 'C', &kind, &tail));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->modelData2[0], 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"COBS1.QNT 300 17", "COBS2.QNT 1 17"}));
}

// Replies as a line delivers them: split anywhere, after noise, too long,
// and a wait that a cancel ends.
TEST(QntReplies, HexRepliesAreReadWhereverTheLineSplitsThem) {
    using transport::Io;
    struct Case {
        const char* what;
        std::string bytes;
        HexReply result;
        std::vector<uint8_t> reply;
        size_t left;  // bytes after the reply, for the next read
    } cases[] = {
        {"reply", "01fF\r02\r", HexReply::Ok, {1, 0xFF}, 3},
        {"after noise", "\xff\x80\x11:01\r", HexReply::Ok, {1}, 0},
        {"too long", "0102030405\rX", HexReply::TooLong, {}, 4},
        {"no reply end", "0102", HexReply::Missing, {}, 0},
    };
    os::ManualClock clock;
    for (const Case& c : cases) {
        // Runs from 0 to the full size, so each place in the reply is split once, and the two ends
        // deliver the bytes unsplit.
        for (size_t at = 0; at <= c.bytes.size(); ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " split at " << at);
            transport::WaitContext waits(&clock);
            auto link = testsupport::PiecesLink::SplitAt(c.bytes, at);
            std::vector<uint8_t> reply;
            // Starts with a value that no case expects, so the function must set it itself.
            Io io = Io::Failed;
            EXPECT_EQ(ReadHexReply(link, waits, 2, std::chrono::milliseconds(500), &reply, &io), c.result);
            EXPECT_EQ(reply, c.reply);
            // A reply that is too long still counts as Ok for the line, since the bytes did
            // arrive; just a missing end runs into the 500 ms limit.
            EXPECT_EQ(io, c.result == HexReply::Missing ? Io::Timeout : Io::Ok);
            EXPECT_EQ(link.Left(), c.left);
        }
    }
    transport::WaitContext waits(&clock);
    // Cancelled before the read begins, with bytes already waiting. The reply is then Missing as
    // after a timeout, and `io` tells the two apart.
    waits.Cancel();
    testsupport::PiecesLink link({"01"});
    std::vector<uint8_t> reply;
    Io io = Io::Ok;
    EXPECT_EQ(ReadHexReply(link, waits, 2, std::chrono::milliseconds(500), &reply, &io), HexReply::Missing);
    EXPECT_EQ(io, Io::Stopped);
}
