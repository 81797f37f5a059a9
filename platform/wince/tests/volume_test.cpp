// The device volume file: what it stores reads back, sort orders, and bytes
// that are not a volume are refused with every length checked.

#include <gtest/gtest.h>

#include "classlib/base/bytefield.h"
#include "platform/os/atomicfile.h"
#include "platform/wince/volume.h"

using namespace wince;

namespace {

// The upper 16 bits are the property number and the lower 16 the value type: 0x00020012 is
// property 2 as CEVT_UI2, 0x0009001F is property 9 as CEVT_LPWSTR.
constexpr CEPROPID kNumber = 0x00020012;
constexpr CEPROPID kName = 0x0009001F;

std::string U2(uint16_t v)
{
    std::string b(2, '\0');
    bytefield::PutLE(b.data(), v);
    return b;
}

std::string W(std::u16string_view s)
{
    std::string b;
    for (char16_t c : s)
        b += U2(c);
    return b;
}

// NewOid() counts from 1, so the database takes id 1, the records take 2 to 5, and nextOid ends at
// 6. The tests below rely on these numbers, so the order of the NewOid() calls matters.
VolumeImage Sample()
{
    VolumeImage image;
    StoredDatabase d;
    d.oid = image.NewOid();
    d.name = u"Job";
    d.type = 1234;
    d.sorts = {{kNumber, 0}, {kName, 0}};
    // The rows cover the edge cases of sorting: the number 1 occurs twice, one record has no name,
    // and two names differ only in case.
    const std::pair<int, const char16_t*> rows[] = {{3, u"b"}, {1, nullptr}, {2, u"B"}, {1, u"a"}};
    for (auto [number, name] : rows) {
        StoredRecord r{image.NewOid(), {{kNumber, U2(static_cast<uint16_t>(number))}}};
        if (name)
            r.props.push_back({kName, W(name)});
        d.records.push_back(r);
    }
    image.databases.push_back(d);
    return image;
}

// Turns the indexes that Order() returns into object ids, so that expectations can name records by
// id.
std::vector<CEOID> Oids(const StoredDatabase& d, const std::vector<size_t>& order)
{
    std::vector<CEOID> oids;
    for (size_t i : order)
        oids.push_back(d.records[i].oid);
    return oids;
}

}  // namespace

TEST(Volume, WritesAndReadsBackTheSameBytes)
{
    const std::string bytes = SerializeVolume(Sample());
    std::string error;
    const auto image = ParseVolume(bytes, &error);
    ASSERT_TRUE(image) << error;
    // Comparing serialized bytes covers every stored field at once, without an equality operator
    // on the structs.
    EXPECT_EQ(SerializeVolume(*image), bytes);
    EXPECT_EQ(image->nextOid, 6u);
    EXPECT_EQ(image->databases[0].records[2].Find(kName)->bytes, W(u"B"));
}

TEST(Volume, SortsAscendingCaseSensitiveWithRecordsLackingThePropertyLast)
{
    const VolumeImage image = Sample();
    const StoredDatabase& d = image.databases[0];
    // Records: oid 2 (3,"b"), 3 (1, none), 4 (2,"B"), 5 (1,"a").
    EXPECT_EQ(Oids(d, d.Order(kNumber)), (std::vector<CEOID>{3, 5, 4, 2}));  // equal numbers keep their order
    EXPECT_EQ(Oids(d, d.Order(kName)), (std::vector<CEOID>{4, 5, 2, 3}));    // "B" < "a" < "b", none last
    EXPECT_EQ(Oids(d, d.Order(0)), (std::vector<CEOID>{2, 3, 4, 5}));
    StoredDatabase other = d;
    // Folding makes "b" and "B" equal, so ids 2 and 4 keep their order of creation even though the
    // sort descends. The record without a name moves to the front because of UNKNOWNFIRST, not
    // because of DESCENDING.
    other.sorts[1].flags = CEDB_SORT_DESCENDING | CEDB_SORT_CASEINSENSITIVE | CEDB_SORT_UNKNOWNFIRST;
    EXPECT_EQ(Oids(other, other.Order(kName)), (std::vector<CEOID>{3, 2, 4, 5}));
}

TEST(Volume, RefusesBytesThatAreNotAVolume)
{
    const std::string good = SerializeVolume(Sample());
    std::string repeated = good;
    // The second record's object id becomes the first's.
    const size_t firstRecord = good.find(std::string("\x02\0\0\0\x02\0", 6));
    ASSERT_NE(firstRecord, std::string::npos);
    // The search starts after the first record's id (4 bytes) and property count (2). That
    // record's number 3 cannot match, since its bytes 03 00 are followed by 1F.
    const size_t second = good.find(std::string("\x03\0\0\0", 4), firstRecord + 6);
    repeated.replace(second, 4, std::string("\x02\0\0\0", 4));
    std::string longProp = good;
    longProp.replace(firstRecord + 10, 4, std::string("\xFF\xFF\0\0", 4));  // the first property's length
    std::string oddText = good;
    // The last text property is "a", two bytes long. A length of 1 would leave half a UTF-16 unit,
    // which the parser must refuse.
    const size_t text = good.rfind(std::string("\x1F\0\x09\0\x02\0\0\0", 8));
    ASSERT_NE(text, std::string::npos);
    oddText.replace(text + 4, 4, std::string("\x01\0\0\0", 4));
    const struct {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "signature"},
        {std::string("ORBCEVOL\x02\0\0\0", 12), "version"},
        {good.substr(0, good.size() - 1), "longer than the bytes left"},
        {good + "x", "follow the last database"},
        {repeated, "repeated"},
        {longProp, "longer than the bytes left"},
        {oddText, "type or length"},
        {std::string("ORBCEVOL\x01\0\0\0\x05\0\0\0\xFF\xFF\xFF\xFF", 20), "database count"},
    };
    // Each `why` is a fragment of the expected message, so a case passes only when the parser
    // stops at the intended check and not merely at some other one.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseVolume(c.bytes, &error)) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

TEST(Volume, ReadsTheVolumeThatTheFormatsDescriptionBuilds)
{
    // platform/wince/fuzz/make_seed.py writes it from docs/wince.md alone.
    const auto bytes = os::ReadWholeFile(WINCE_SEED_VOLUME);
    ASSERT_TRUE(bytes);
    std::string error;
    const auto image = ParseVolume(*bytes, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->databases.size(), 1u);
    const StoredDatabase& d = image->databases[0];
    EXPECT_EQ(d.name, u"Job");
    EXPECT_EQ(d.type, 1234u);
    ASSERT_EQ(d.records.size(), 3u);
    EXPECT_EQ(d.records[1].Find(0x0008001F)->bytes, W(u"a < b"));
    EXPECT_EQ(SerializeVolume(*image), *bytes);
}
