// The native observation file and its receiver, on fixtures that carry the
// real OEM3 logs behind a header written from the file tables.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "classlib/io/native/nkvfile.h"
#include "classlib/io/native/nkvrcvr.h"
#include "classlib/io/native/tests/kvfixture.h"
#include "classlib/io/testing/refusedalloc.h"
#include "classlib/log/obsnav/tests/msgbuild.h"
#include "classlib/log/obsnav/tests/rinexoracle.h"
#include "classlib/tools/rawdump/rawdump.h"
#include "testsupport/realdata.h"

using namespace kestrova;
using kvfixture::Bytes;

namespace {

constexpr char kOem3[] = "rcvraw/oem3_20090410.gps";

// Copies through the stream buffer, so that whitespace and zero bytes arrive unchanged.
Bytes fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes at most n bytes, which lets a test cut a file at any length; the default writes
// everything. The stream is closed when its statement ends, and an existing file is replaced, so
// loops can reuse one name.
std::filesystem::path write(const std::filesystem::path& p, const Bytes& b, size_t n = SIZE_MAX)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()),
               static_cast<std::streamsize>(std::min(n, b.size())));
    return p;
}

// Header, observation header, two sites (second linked as `secondNext`),
// then the payload.
Bytes nativeFile(const Bytes& payload, int32_t secondNext = 0)
{
    // The layout is fixed by sizes: the headers end at 128 + 512 = 640, each site record takes 105
    // bytes, so the second starts at 745 and the payload at 850.
    Bytes b = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(b, "OBSERVER", "ABC", 1.25f, 640);
    // P1 starts in a 10-bit week and ends at 48739500 hundredths, which is 487395.0 s and also the
    // start of P2. Its angles are in radians.
    kvfixture::Site p1{"P1", 500, 1526, 0, 48739500, 1.5, 0.9, 0.1, 50.0};
    // The height of 200000 m is beyond the accepted 100000, so this site loses its position. Its
    // end, 60480000 hundredths, is 604800 s, the full length of a week.
    kvfixture::Site p2{"P2", 1526, 1526, 48739500, 60480000, 2.0, 0.9, 0.1, 200000.0};
    p1.next = 640 + 105;
    p2.next = secondNext;
    size_t end = kvfixture::site(b, 640, p1);
    end = kvfixture::site(b, end, p2);
    b.resize(end);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Prints every epoch into one text, so that two receivers can be compared with a single string
// comparison. The first call asks for kReadFirst and later ones for kReadNext, until ReadEpoch
// returns false.
std::string epochs(NReceiver& r)
{
    std::ostringstream out;
    NReceiverEpoch e;
    for (int mode = kReadFirst; r.ReadEpoch(mode, e); mode = kReadNext)
        rawdump::PrintEpoch(out, e);
    return out.str();
}

}  // namespace

TEST(NKelvaneRcvr, GivesTheEpochsOfThePlainLogsAndTheSiteChain)
{
    ORBELLE_REAL_DATA(path, kOem3);
    testsupport::TempDir dir;
    const auto native = write(dir / "obs.kv", nativeFile(fileBytes(path)));
    // This receiver reads the same logs without the native headers and site records in front.
    // Equal texts show that those neither add an epoch nor hide one.
    NVavUzodRcvr plain(path.c_str(), 1, 1);
    NKelvaneRcvr rcv(native.c_str());
    EXPECT_EQ(rcv.typeCode, 23);
    const std::string text = epochs(rcv);
    EXPECT_EQ(text, epochs(plain));
    // Two empty texts would be equal as well, so the comparison counts only if there is real
    // output.
    EXPECT_GT(text.size(), 1000u);

    EXPECT_EQ(rcv.header.text1, "OBSERVER");
    EXPECT_EQ(rcv.header.text2, "ABC");
    EXPECT_FLOAT_EQ(rcv.header.antennaHeight, 1.25f);
    ASSERT_EQ(rcv.header.occupations, 2);
    // The list keeps the order of the chain, so the record that firstSite points to comes first.
    NSiteObs* p1 = rcv.siteList.At(0);
    NSiteObs* p2 = rcv.siteList.At(1);
    EXPECT_EQ(p1->name, "P1");
    EXPECT_EQ(p2->name, "P2");
    // Week 500 is 1524, before the first epoch: clamped to the file's span,
    // as is an end past the last epoch.
    EXPECT_TRUE(p1->start == plain.header.firstEpoch);
    EXPECT_TRUE(p1->end == kestrova::NGPSTime(1526, 487395.0));
    EXPECT_TRUE(p2->start == kestrova::NGPSTime(1526, 487395.0));
    EXPECT_TRUE(p2->end == plain.header.lastEpoch);
    // The stored 0.9 and 0.1 rad come back in degrees: 0.9 * 180 / pi = 51.566 and 0.1 * 180 / pi
    // = 5.730.
    NCVector g = p1->position.GetPosition(GEOGD);
    EXPECT_NEAR(g[0], 51.566, 0.001);
    EXPECT_NEAR(g[1], 5.730, 0.001);
    EXPECT_NEAR(g[2], 50.0, 1e-6);
    // A height beyond 100 km puts the site nowhere.
    NCVector c = p2->position.GetPosition(GEOGD);
    EXPECT_NEAR(c[0], 0.0, 1e-9);
    EXPECT_NEAR(c[1], 0.0, 1e-9);
    EXPECT_NEAR(c[2], 0.0, 1e-6);
    // The range test drops only the position; the antenna height of the same record is kept.
    EXPECT_FLOAT_EQ(p2->antennaHeight, 2.0f);
}

// The second site links back to the first (640), to itself (745), to a negative offset or far past
// the end. In each case both sites have been read before the bad link is met, so the count is 2
// and no error is raised.
TEST(NKelvaneObsFile, ChainThatLoopsEnds)
{
    ORBELLE_REAL_DATA(path, kOem3);
    testsupport::TempDir dir;
    for (int32_t link : {640, 640 + 105, -5, 1 << 30}) {
        SCOPED_TRACE(link);
        const auto native = write(dir / "loop.kv", nativeFile(fileBytes(path), link));
        // The constructor succeeds with a bad link, because opening reads the headers only; the
        // chain is followed on request.
        NKelvaneObsFile f(native.c_str(), NCFile::ModeOf(std::ios::in));
        NCPTList<NSiteObs> sites;
        f.ReadSiteDefinitions(sites);
        EXPECT_EQ(sites.Count(), 2);
    }
}

// A site record or list link that cannot be allocated raises the file's
// error or the list's, through the receiver too, and the records read
// before it are freed.
TEST(NKelvaneObsFile, RefusedSiteAllocations)
{
    using namespace refusedalloc;
    ORBELLE_REAL_DATA(path, kOem3);
    testsupport::TempDir dir;
    const auto native = write(dir / "sites.kv", nativeFile(fileBytes(path)));
    // Each case gets a newly opened file. The path is captured by value, so the lambda does not
    // depend on the local variable.
    const auto data = [native] {
        return std::make_unique<NKelvaneObsFile>(native.c_str(), NCFile::ModeOf(std::ios::in));
    };
    // The list is local to the call, so it is destroyed with the sites already appended when the
    // error passes through.
    const auto sites = [](NKelvaneObsFile& f) {
        NCPTList<NSiteObs> list;
        f.ReadSiteDefinitions(list);
    };
    const auto receiver = [](NString& n) { NKelvaneRcvr r(n); };
    // This is the code that ReadSiteDefinitions hands to NewOrThrow for a site that cannot be
    // allocated.
    const Raised noSite = Expected<NXKelvaneObsFile>(NXKelvaneObsFile::kNoMemory);
    // The second record and the second link fail when one site is already in the list, which is
    // where a leak could show. The last row expects the file's own error out of the receiver,
    // since NKelvaneRcvr::Open translates NXFile alone.
    ExpectRaised({
        {"second site record", Refusing(sizeof(NKelvaneSiteObs), 2, data, sites), noSite},
        {"second link", Refusing(sizeof(NCTLink<NSiteObs*>), 2, data, sites, true), ListError()},
        {"receiver's site record",
         Refusing(sizeof(NKelvaneSiteObs), 1, NameOnly(NString(native.c_str())), receiver), noSite},
    });
}

TEST(NKelvaneObsFile, OtherTypesAndShortHeadersAreRefused)
{
    testsupport::TempDir dir;
    // Type 7 has a valid common header and a whole observation record, so the reading succeeds and
    // only the comparison with 6 refuses it.
    Bytes b = kvfixture::commonHeader("VELMORA", 7);
    kvfixture::obsHeader(b, "", "", 0, 0);
    EXPECT_THROW(NKelvaneObsFile((write(dir / "t7.kv", b)).c_str(), NCFile::ModeOf(std::ios::in)),
                 NXKelvaneObsFile);
    // Offset 68 holds the type. With 6 in place the type is no longer a reason to refuse, and the
    // cut to 300 bytes leaves 300 - 128 = 172 of the record's 512.
    b[68] = 6;
    // The observation-header record cut short would leave stale values.
    EXPECT_THROW(NKelvaneObsFile((write(dir / "short.kv", b, 300)).c_str(),
                                 NCFile::ModeOf(std::ios::in)),
                 NXKelvaneObsFile);
}

// A site record that cannot be read whole raises the site's error: a wrong
// message id of either part, a part-2 link where no log header can be read,
// a record cut short.
TEST(NKelvaneObsFile, SiteRecordErrors)
{
    Bytes whole = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(whole, "", "", 0, 640);
    kvfixture::Site s{"S", 1526, 1526, 0, 100, 1.0, 0.9, 0.1, 10.0};
    // Part 1 lies at 640 and part 2 at 680, each behind a 12-byte log header. The offsets in the
    // cases below count on this.
    const size_t end = kvfixture::site(whole, 640, s);
    ASSERT_EQ(end, 640u + 105);
    const struct {
        const char* what;
        size_t at;        // a value put here (0: none)
        int32_t value;
        size_t length;    // the file cut to this length
        // The message id is 4 bytes into each log header, at 644 and 684, and the part-2 link is
        // the first value after the header, at 640 + 12 = 652. A cut at 640 + 30 leaves 18 of part
        // 1's 28 bytes, and a cut at end - 1 leaves 52 of part 2's 53.
        int code;
    } cases[] = {
        {"part 1 of another id", 644, 15101, end, NXKelvaneSiteObs::kNotPart1},
        {"part 2 of another id", 680 + 4, 15301, end, NXKelvaneSiteObs::kNotPart2},
        {"part 2 linked past the end", 652, 5000, end, NXKelvaneSiteObs::kNoLogHeader},
        {"part 1 cut short", 0, 0, 640 + 30, NXKelvaneSiteObs::kShort},
        {"part 2 cut short", 0, 0, end - 1, NXKelvaneSiteObs::kShort},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the undamaged bytes, so no change carries over to the next.
        Bytes b = whole;
        if (c.at)
            kvfixture::put(b, c.at, c.value);
        // The first 640 bytes are intact in each case, so the open succeeds and the error can come
        // only from the site record.
        NKelvaneObsFile f(write(dir / "e.kv", b, c.length).c_str(), NCFile::ModeOf(std::ios::in));
        NCPTList<NSiteObs> sites;
        try {
            f.ReadSiteDefinitions(sites);
            // A non-fatal failure, so that the remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (const NXKelvaneSiteObs& e) {
            EXPECT_EQ(e.Code(), c.code);
        }
    }
}

// Only the open without arguments checks the file type: a type-7 file is
// refused there and taken by the forms with arguments.
TEST(NKelvaneObsFile, TypeCheckedOnlyByTheOpenWithoutArguments)
{
    testsupport::TempDir dir;
    // The two files differ in type and in textA, so the text tells which file obsHeader was last
    // read from.
    Bytes six = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(six, "SIX", "", 0, 0);
    Bytes seven = kvfixture::commonHeader("VELMORA", 7);
    kvfixture::obsHeader(seven, "SEVEN", "", 0, 0);
    const auto t6 = write(dir / "t6.kv", six), t7 = write(dir / "t7.kv", seven);
    const int in = NCFile::ModeOf(std::ios::in);
    try {
        NKelvaneObsFile f(t7.c_str(), in);
        ADD_FAILURE() << "type 7 opened";
    } catch (const NXKelvaneObsFile& e) {
        EXPECT_EQ(e.Code(), NXKelvaneObsFile::kBadHeader);
    }
    // One object is used throughout: opened on the type-6 file, then closed and opened again on
    // the other, which must replace the header values it held.
    NKelvaneObsFile f(t6.c_str(), in);
    f.Close();
    // This overload and the one taking a char pointer both end in NKelvaneDataFile::Open(), which
    // accepts type 7. The observation record is still read, through the virtual ReadHeader.
    f.Open(NString(t7.c_str()), in, NCFile::kDefaultProtection);
    EXPECT_EQ(f.GetFileType(), 7);
    EXPECT_STREQ(f.obsHeader.textA.Chars(), "SEVEN");
    f.Close();
    f.Open(t7.c_str(), in, NCFile::kDefaultProtection);
    EXPECT_STREQ(f.obsHeader.textA.Chars(), "SEVEN");
}

// A native observation file holding OEM4-style range logs only: the
// receiver takes no epoch from them.
TEST(NKelvaneRcvr, RangeLogsGiveNoEpochs)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir dir;
    // The headers and sites are as in the other tests, so only the kind of log in the payload
    // differs.
    const auto native = write(dir / "range.kv", nativeFile(fileBytes(path)));
    try {
        // The error comes from the constructor, before any epoch is asked for.
        NKelvaneRcvr r(native.c_str());
        ADD_FAILURE() << "epochs from range logs";
    } catch (const NXReceiver& e) {
        EXPECT_EQ(e.Code(), 5);  // no accepted log
    }
}

// The per-satellite counters travel as the third and fourth words of each
// satellite, read and written at offset 201; the first two stay zero.
TEST(NKelvaneObsFile, SatelliteCountersReadAndWritten)
{
    testsupport::TempDir dir;
    Bytes b = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(b, "OBSERVER", "ABC", 1.25f, 0);
    // Each satellite gets its own pair of values, one counting up and one counting down, so a
    // swapped word or a shifted index would show. The last pair starts at 201 + 8 * 36 = 489 and
    // ends at 496.
    for (int k = 0; k < NKVObsFileHeader::kSatellites; ++k) {
        kvfixture::put(b, 201 + 8 * k, int32_t{1000 + k});
        kvfixture::put(b, 205 + 8 * k, int32_t{-k});
    }
    // The same check serves the record as read and the copy written from it.
    const auto check = [](const NKVObsFileHeader& h) {
        for (int k = 0; k < NKVObsFileHeader::kSatellites; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(h.satellites[k].word[0], 0);
            EXPECT_EQ(h.satellites[k].word[1], 0);
            EXPECT_EQ(h.satellites[k].word[2], 1000 + k);
            EXPECT_EQ(h.satellites[k].word[3], -k);
        }
        EXPECT_EQ(h.firstSite, 0);  // the counters end before the site link
    };
    NKelvaneObsFile in((write(dir / "in.kv", b)).c_str(), NCFile::ModeOf(std::ios::in));
    check(in.obsHeader);
    const auto copy = dir / "copy.kv";
    {
        // Opening for output already writes a default header. WriteHeader goes back to offset 0
        // and replaces it once the values are copied in. The enclosing block ends the object's
        // life, which closes the file before it is read again.
        NKelvaneObsFile out(copy.c_str(), NCFile::ModeOf(std::ios::out));
        out.header = in.header;
        out.obsHeader = in.obsHeader;
        out.WriteHeader();
    }
    check(NKelvaneObsFile(copy.c_str(), NCFile::ModeOf(std::ios::in)).obsHeader);
}

// The fields no reader uses travel too: the observation-header record
// written back is the one read, byte for byte.
TEST(NKelvaneObsFile, HeaderRecordWrittenBackWhole)
{
    testsupport::TempDir dir;
    Bytes b = kvfixture::commonHeader("VELMORA", 6);
    // The texts are 17 and 5 characters long and fill their fields completely, so no terminator is
    // stored and the reader has to stop at the field's size.
    kvfixture::obsHeader(b, "OBSERVER-WITH-17C", "ABCDE", 1.25f, 0);
    kvfixture::put(b, 150, uint8_t{0xA5});
    // Both weeks are above 1023, so they are taken as full weeks and go back unchanged. A 10-bit
    // week would be written back as the full week it was resolved to.
    kvfixture::put(b, 155, int16_t{1526});
    kvfixture::put(b, 157, int32_t{48739500});
    // The last time differs from the first in week and count, so exchanging the two would be
    // noticed.
    kvfixture::put(b, 161, int16_t{1527});
    kvfixture::put(b, 163, int32_t{1200});
    // Three different doubles at 167, 175 and 183, the places of x, y and z.
    for (int k = 0; k < 3; ++k)
        kvfixture::put(b, 167 + 8 * k, 4000000.5 * (k + 1));
    kvfixture::put(b, 191, 6.25);
    kvfixture::put(b, 199, int16_t{-7});
    // Only the third word is set here; the fourth stays zero and must come back as zero.
    for (int k = 0; k < NKVObsFileHeader::kSatellites; ++k)
        kvfixture::put(b, 201 + 8 * k, int32_t{k});
    kvfixture::put(b, 497, uint8_t{0x3C});
    // Fills the 138 reserved bytes with values that step by 7. As 7 and 256 share no factor, no
    // value repeats within this range, so a shift by a single byte would be seen.
    for (size_t at = 502; at < 640; ++at)
        b[at] = static_cast<unsigned char>(at * 7 + 1);
    NKelvaneObsFile in((write(dir / "in.kv", b)).c_str(), NCFile::ModeOf(std::ios::in));
    EXPECT_EQ(in.obsHeader.byteAt150, 0xA5);
    EXPECT_EQ(in.obsHeader.doubleAt191, 6.25);
    EXPECT_EQ(in.obsHeader.int16At199, -7);
    EXPECT_EQ(in.obsHeader.byteAt497, 0x3C);
    const auto copy = dir / "copy.kv";
    {
        // The values are assigned after the open, which has already written a default header, so
        // the explicit WriteHeader is what puts them into the file.
        NKelvaneObsFile out(copy.c_str(), NCFile::ModeOf(std::ios::out));
        out.header = in.header;
        out.obsHeader = in.obsHeader;
        out.WriteHeader();
    }
    const Bytes written = fileBytes(copy);
    // Stops the test on a short file, since the loop below indexes up to offset 639.
    ASSERT_GE(written.size(), 640u);
    // Compares the observation record alone; the common header before offset 128 is not part of
    // this test.
    for (size_t at = 128; at < 640; ++at)
        ASSERT_EQ(written[at], b[at]) << "offset " << at;
}

// Without a first-site link the receiver has no sites, and its epochs are
// still those of the logs.
TEST(NKelvaneRcvr, NoSiteChainNoSites)
{
    ORBELLE_REAL_DATA(path, kOem3);
    testsupport::TempDir dir;
    Bytes b = kvfixture::commonHeader("VELMORA", 6);
    // A first-site offset of 0 means no chain, so ReadSiteDefinitions returns with an empty list
    // before reading any record.
    kvfixture::obsHeader(b, "OBSERVER", "ABC", 1.25f, 0);
    const Bytes logs = fileBytes(path);
    // The logs follow directly at offset 640, where the site records would otherwise be.
    b.insert(b.end(), logs.begin(), logs.end());
    NKelvaneRcvr rcv(write(dir / "nosites.kv", b).c_str());
    EXPECT_EQ(rcv.header.occupations, 0);
    EXPECT_EQ(rcv.GetSiteObsList().Count(), 0);
    NVavUzodRcvr plain(NString(path.c_str()), 1, 1);
    // The same logs read without the native header serve as the reference.
    EXPECT_EQ(epochs(rcv), epochs(plain));
}

// A site record's int32 values that no reader uses are kept with the site.
TEST(NKelvaneObsFile, SiteRecordKeepsItsUnusedValues)
{
    testsupport::TempDir dir;
    Bytes b = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(b, "", "", 0, 640);
    kvfixture::Site s{"S", 1526, 1526, 0, 100, 1.0, 0.9, 0.1, 10.0};
    kvfixture::site(b, 640, s);
    // The offsets count from the record's start and include the 12-byte log header: 640 + 16 is
    // the value after the part-2 link, 640 + 24 the one after the next link, and 640 + 40 + 12 the
    // one that opens part 2.
    kvfixture::put(b, 640 + 16, int32_t{111});
    kvfixture::put(b, 640 + 24, int32_t{-222});
    kvfixture::put(b, 640 + 40 + 12, int32_t{333});
    NKelvaneObsFile f(write(dir / "s.kv", b).c_str(), NCFile::ModeOf(std::ios::in));
    NCPTList<NSiteObs> sites;
    f.ReadSiteDefinitions(sites);
    ASSERT_EQ(sites.Count(), 1);
    // The list holds base-class pointers. The cast to a reference throws if the element is of
    // another type, so the checks below cannot run on a wrong object.
    const auto& site = dynamic_cast<const NKelvaneSiteObs&>(*sites.At(0));
    EXPECT_EQ(site.kept[0], 111);
    EXPECT_EQ(site.kept[1], -222);
    EXPECT_EQ(site.kept[2], 333);
    EXPECT_EQ(site.part2, 640 + 40);
}

// Cut at every byte of a small fixture (header, sites, two range logs):
// an error code or fewer epochs, never a crash.
TEST(NKelvaneRcvr, CutShortAnywhere)
{
    ORBELLE_REAL_DATA(path, kOem3);
    Bytes payload;
    int logs = 0;
    // Takes only the first two logs of code 158, which keeps the file small enough to be cut at
    // every length. The counter moves only when the code matches.
    for (const auto& f : obsnavtest::frameFile(path))
        if (f.code == 158 && logs++ < 2)
            payload.insert(payload.end(), f.bytes.begin(), f.bytes.end());
    const Bytes whole = nativeFile(payload);
    testsupport::TempDir dir;
    // The uncut file gives the upper bound for the epochs of the shortened ones. It must be 2, or
    // the comparison in the loop would prove little.
    int wholeEpochs = 0;
    {
        NKelvaneRcvr r(write(dir / "w.kv", whole).c_str());
        NReceiverEpoch e;
        for (int m = kReadFirst; r.ReadEpoch(m, e); m = kReadNext)
            ++wholeEpochs;
    }
    ASSERT_EQ(wholeEpochs, 2);
    // Runs from the empty file to one byte short of the whole. Lengths below 640 cut the headers,
    // those up to 849 the site records, and the rest the logs.
    for (size_t n = 0; n < whole.size(); ++n) {
        const auto p = write(dir / "cut.kv", whole, n);
        try {
            NKelvaneRcvr r(p.c_str());
            NReceiverEpoch e;
            int count = 0;
            for (int m = kReadFirst; r.ReadEpoch(m, e); m = kReadNext)
                ++count;
            // Fewer epochs are accepted, but a cut must not produce additional ones.
            EXPECT_LE(count, wholeEpochs) << n;
        } catch (const NCException&) {
        }
    }
}

// A 10-bit site week lies nearest the observation header's full first week.
TEST(NKelvaneObsFile, TenBitSiteWeeksNearTheFilesWeek)
{
    testsupport::TempDir dir;
    struct Case {
        int16_t headerWeek, siteWeek, want;
    } cases[] = {{2052, 4, 2052}, {2100, 1020, 2044}, {1526, 502, 1526}, {1526, 1600, 1600}};
    // Stored week 4 near 2052 becomes 4 + 2 * 1024 = 2052. Week 1020 near 2100 becomes 2044, which
    // is 56 weeks away, while 3068 would be 968. Week 1600 is already full, so the header's 1526
    // does not move it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.siteWeek);
        Bytes b = kvfixture::commonHeader("VELMORA", 6);
        kvfixture::obsHeader(b, "", "", 0, 640);
        // Offset 155 holds the week of firstTime and 157 its count. The header weeks used here are
        // full ones, so ReadSiteDefinitions passes them to the site as referenceWeek.
        kvfixture::put(b, 155, c.headerWeek);
        kvfixture::put(b, 157, int32_t{100});
        kvfixture::Site s{"S", c.siteWeek, c.siteWeek, 0, 100, 1.0, 0.9, 0.1, 10.0};
        kvfixture::site(b, 640, s);
        NKelvaneObsFile f(write(dir / "w.kv", b).c_str(), NCFile::ModeOf(std::ios::in));
        NCPTList<NSiteObs> sites;
        f.ReadSiteDefinitions(sites);
        ASSERT_EQ(sites.Count(), 1);
        // Start and end are stored with the same week and are resolved separately, so both are
        // checked.
        EXPECT_EQ(sites.At(0)->start.Week(), c.want);
        EXPECT_EQ(sites.At(0)->end.Week(), c.want);
    }
}

namespace {

// The values that vary between the records of the test; kvobsLog derives phases from the ranges
// and uses fixed Dopplers. The L2 and deviation fields are written to full records only.
struct KvRecord {
    int sat;
    double l1, l1Std, l2, l2Std;
    unsigned char flags, l2Indicator;
};

// One full-record (id 20001) or L1-record (id 10001) KVOBS log; L1 records
// keep the L1 range, phase (range / 10), Doppler (-5) and flags.
Bytes kvobsLog(bool full, int32_t tow, const std::vector<KvRecord>& records)
{
    using namespace obsnavtest;
    // The two layouts place the count differently: a full log has it in byte 0, before week and
    // time, in a 15-byte head, while an L1 log has it in byte 6, after them, in a 7-byte head.
    Bytes body;
    if (full) {
        body.assign(15, 0);
        body[0] = static_cast<unsigned char>(records.size());
        putU16(body, 1, 1526);
        putI32(body, 3, tow);
    } else {
        body.assign(7, 0);
        putU16(body, 0, 1526);
        putI32(body, 2, tow);
        body[6] = static_cast<unsigned char>(records.size());
    }
    for (const KvRecord& k : records) {
        // A full record takes 93 bytes and an L1 record 31. Bytes that are not set below stay
        // zero.
        Bytes r(full ? 93 : 31, 0);
        r[0] = static_cast<unsigned char>(k.sat);
        putF64(r, 1, k.l1);
        if (full) {
            putF64(r, 9, k.l2);
            // A phase of range / 10 lets the test work out the expected phase from the range
            // alone.
            putF64(r, 17, k.l1 / 10);
            putF64(r, 25, k.l2 / 10);
            putF64(r, 33, -5.0);
            putF64(r, 41, -4.0);
            // The flags are at byte 49 of a full record and at byte 29 of an L1 record.
            r[49] = k.flags;
            putF64(r, 50, k.l1Std);
            putF64(r, 58, k.l2Std);
            r[92] = k.l2Indicator;
        } else {
            putF64(r, 9, k.l1 / 10);
            // The L1 record stores its Doppler as a 4-byte float, where the full record uses a
            // double.
            putF32(r, 17, -5.0f);
            r[29] = k.flags;
        }
        body.insert(body.end(), r.begin(), r.end());
    }
    return oem3Message(full ? 20001 : 10001, body);
}

}  // namespace

TEST(NKelvaneRcvr, KvobsRecordsByTheirLimitsL2IndicatorAndDopplerBits)
{
    const double ok = 2.2e7, top = 30000000.0;
    // The limits exclude their own value: a deviation of 199.9 passes and 200 does not, nor does a
    // range of exactly 30000000. Satellite 3 fails on L1 by its deviation and has no L2 by its
    // indicator, so it leaves no measurement at all.
    const Bytes full = kvobsLog(true, 487400000,
                                {
                                    {1, ok, 199.9, ok + 1, 199.9, 0x0C, 2},   // everything
                                    {2, top, 1, ok, 1, 0x0C, 2},              // L1 at the limit: L2 only
                                    {3, ok, 200, ok, 1, 0x0C, 1},             // sigma at the limit, no L2
                                    {4, ok, 1, ok, 1, 0x08, 1},               // L2 not tracked
                                    {5, ok, 1, ok, 200, 0x04, 2},             // L2 sigma at the limit
                                    {6, ok, 1, top, 1, 0x0C, 2},              // L2 at the limit
                                    {0, ok, 1, ok, 1, 0x0C, 2},               // no satellite
                                });
    // The second log is one second later, 487401000 ms, and so forms an epoch of its own.
    // Satellite 11 is at the range limit, and satellite 12 has no flag bit set and keeps L1
    // without a Doppler.
    const Bytes l1 = kvobsLog(false, 487401000, {{10, ok, 0, 0, 0, 0x04, 0}, {11, top, 0, 0, 0, 0x04, 0},
                                                 {12, ok, 0, 0, 0, 0x00, 0}});
    Bytes payload = full;
    payload.insert(payload.end(), l1.begin(), l1.end());
    testsupport::TempDir dir;
    NKelvaneRcvr rcv(write(dir / "kv.kv", nativeFile(payload)).c_str());

    struct Want {
        int sat;
        unsigned flags;
    };
    // The flags that come and go together for each frequency. The Doppler flags are left out
    // because they depend on the record's flag bits.
    constexpr unsigned kL1Set = NSatMeas::kC1 | NSatMeas::kL1 | NSatMeas::kL1Continuous;
    constexpr unsigned kL2Set = NSatMeas::kL2Code | NSatMeas::kL2 | NSatMeas::kL2Continuous;
    // One list per epoch, in the order of the records, with rejected satellites left out.
    // Satellite 4 has flags 0x08 and gets no D1, while satellite 5 has 0x04 and gets it.
    const std::vector<std::vector<Want>> wanted = {
        {{1, kL1Set | NSatMeas::kD1 | kL2Set | NSatMeas::kD2},
         {2, kL2Set | NSatMeas::kD2},
         {4, kL1Set},
         {5, kL1Set | NSatMeas::kD1},
         {6, kL1Set | NSatMeas::kD1}},
        {{10, kL1Set | NSatMeas::kD1}, {12, kL1Set}},
    };
    NReceiverEpoch e;
    size_t n = 0;
    for (int mode = kReadFirst; rcv.ReadEpoch(mode, e); mode = kReadNext, ++n) {
        // Stops before an unexpected additional epoch would index past the end of wanted.
        ASSERT_LT(n, wanted.size());
        EXPECT_EQ(e.time, kestrova::NGPSTime(1526, n == 0 ? 487400.0 : 487401.0));
        // The count has to match before the satellites are compared by position, or one missing
        // entry would shift the others.
        ASSERT_EQ(e.Count(), static_cast<int>(wanted[n].size())) << n;
        for (size_t i = 0; i < wanted[n].size(); ++i) {
            SCOPED_TRACE(wanted[n][i].sat);
            NSatMeas m;
            ASSERT_TRUE(e.GetSatMeasAt(static_cast<int>(i), m));
            EXPECT_EQ(m.satellite, wanted[n][i].sat);
            EXPECT_EQ(m.flags, wanted[n][i].flags);
            // Only the values whose flag is set are compared, since the others are not part of the
            // expected result.
            if (m.flags & NSatMeas::kC1) {
                EXPECT_DOUBLE_EQ(m.C1, ok);
                EXPECT_DOUBLE_EQ(m.L1, -ok / 10);  // the sign turned
            }
            if (m.flags & NSatMeas::kD1) {
                EXPECT_FLOAT_EQ(m.D1, -5.0f);
            }
            if (m.flags & NSatMeas::kL2Code) {
                // Satellite 1 has an L2 range one metre longer than its L1 range, so an L2 value
                // taken from the L1 field would be noticed.
                EXPECT_DOUBLE_EQ(m.L2Code, wanted[n][i].sat == 1 ? ok + 1 : ok);
                EXPECT_FLOAT_EQ(m.D2, -4.0f);
            }
        }
    }
    // A receiver that returned no epoch would pass the loop untested, so the number of epochs is
    // checked as well.
    EXPECT_EQ(n, wanted.size());
}
