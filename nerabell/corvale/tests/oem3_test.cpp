// The text command set: checked lines, listing lines, the port command and
// the delete commands.

#include <gtest/gtest.h>

#include "nerabell/corvale/oem3.h"

using namespace nerabell;
using namespace nerabell::corvale;

TEST(Oem3, ChecksumCoversTheCharactersBetweenDollarAndStar) {
    struct Case {
        const char* line;
        std::optional<std::string> checked;
    };
    // XOR of "DIRA,A.PDC,10" is 0x27.
    const Case cases[] = {
        {"$DIRA,A.PDC,10*27", "$DIRA,A.PDC,10"},
        {"$DIRA,A.PDC,10*27\r", std::nullopt},
        {"$DIRA,A.PDC,10*0027", "$DIRA,A.PDC,10"},
        {"$DIRA,A.PDC,10*127", "$DIRA,A.PDC,10"},  // the low byte counts
        {"$DIRA,A.PDC,10*28", std::nullopt},
        {"$DIRA,A.PDC,10*", std::nullopt},
        {"$DIRA,A.PDC,10*2G", std::nullopt},
        {"$DIRA,A.PDC,10", std::nullopt},
        {"noise$DIRA,A.PDC,10*27", "noise$DIRA,A.PDC,10"},
        {"DIRA,A.PDC,10*27", "DIRA,A.PDC,10"},
        {"$*00", "$"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckedLine(c.line), c.checked) << c.line;
}

TEST(Oem3, ListingLinesAreFilesMessagesOrTheEnd) {
    struct Case {
        const char* line;
        ListingLine::Kind kind;
        const char* name;
        uint32_t size;
    };
    const Case cases[] = {
        {"$DIRA,SITE0101.PDC,123456,0", ListingLine::File, "SITE0101.PDC", 123456},
        {"$DIRA,SITE0101.PDC", ListingLine::File, "SITE0101.PDC", 0},
        {"$DIRA,FREEMEM,999", ListingLine::End, "", 0},
        {"$DIRA,freemem", ListingLine::End, "", 0},
        {"$MSGA,NO CARD", ListingLine::Message, "", 0},
        {"$PDCA,1,2", ListingLine::Other, "", 0},
        {"", ListingLine::Other, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ListingLine l = ParseListingLine(c.line);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.name, c.name);
        EXPECT_EQ(l.size, c.size);
    }
    EXPECT_TRUE(StatusSaysIncomplete("$PDCA,a,b,c,1,x"));
    EXPECT_FALSE(StatusSaysIncomplete("$PDCA,a,b,c,0,x"));
    EXPECT_FALSE(StatusSaysIncomplete("$PDCA,a,b,c,"));
    EXPECT_FALSE(StatusSaysIncomplete("$PDCA,a"));
}

TEST(Oem3, PortCommandSpellsTheSettings) {
    SerialSettings s;
    s.baud = 115200;
    EXPECT_EQ(PortCommand(1, s), "COM1 115200,n,8,1,n,off,on");
    s.baud = 9600;
    s.parity = kSerialParityEven;
    s.dataBits = 7;
    s.stopBits = 2;
    EXPECT_EQ(PortCommand(2, s), "COM2 9600,e,7,2,n,off,on");
    s.parity = kSerialParityOdd;
    EXPECT_EQ(PortCommand(2, s), "COM2 9600,o,7,2,n,off,on");
}

TEST(Oem3, EachKindOfFileHasItsDeleteCommand) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"SITE0101.PDC", "DEL SITE0101.PDC"},
        {"site0101.pdc", "DEL site0101.pdc"},
        {"GRP1.grp", "GROUP DEL GRP1"},
        {"S1-MORNING.sch", "SCHEDULE DEL MORNING"},
        {"A-B-NIGHT.SCH", "SCHEDULE DEL NIGHT"},
        {"DAILY.sch", "SCHEDULE DEL DAILY"},
        {"notes.txt", std::nullopt},
        {"README", std::nullopt},
    };
    for (const auto& [name, command] : cases)
        EXPECT_EQ(DeleteCommand(name), command) << name;
}
