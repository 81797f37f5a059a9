// A Pellion data file whose job file lists its occupations: the job's
// occupations replace the file's own site record in the input header and
// reach the RINEX file as static segments; also when the job file comes
// from the job filter.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classlib/io/dispatch/ncgetfile.h"
#include "classlib/io/pellion/tests/pellionfixture.h"
#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "kestrova/convert/converter.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/joboccupations.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/command.h"
#include "testsupport/realdata.h"

using namespace kestrova;
namespace fs = std::filesystem;
using cmcfixture::Bytes;

namespace {

// Reads in binary mode so that line ends stay as written. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string SlurpFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Six one-second epochs of PRN 4 after the site record of "PIER 7".
fs::path WriteDataFile(const fs::path& path)
{
    // The height 1650 is in millimetres: the tests see it again as "1.650".
    pellionfixture::Site site{2, 0, 0, 0, 1650, "PIER 7", "0012"};
    std::vector<Bytes> parts = {pellionfixture::headerAndSite(NPellionReceiver::kFileType, site),
                                cmcfixture::ephemeris()};
    // Seconds 7000 to 7005. The tests place their occupations on these six epochs by offsets 0 to
    // 5.
    for (int i = 0; i < 6; ++i)
        parts.push_back(cmcfixture::observation(7000.0 + i, {{4, 1000, 0x100000u + 0x400u * i}}));
    std::ofstream out(path, std::ios::binary);
    for (const Bytes& b : parts)
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // The stream is closed as the function returns, so the caller can open the file at once.
    return path;
}

// Week and second joined by a colon, the second with six decimals: 7000 plus 3 gives 7003.000000.
// The sum is not carried into the next week, so the offsets must stay inside the week of t.
std::string GpsTime(const kestrova::NGPSTime& t, double plus)
{
    return std::to_string(t.Week()) + ":" + std::to_string(t.Seconds() + plus);
}

// A job naming the data file with one occupation per (name, height, from, to).
struct Point {
    const char* name;
    // Text, because WriteJob pastes it into the XML as it is; the hand controller job parses it
    // into a number.
    const char* height;
    double from, to;  // seconds after the file's first epoch
};

// Names and heights are not escaped, so a name with markup characters would break this XML. Such
// names go through WriteHandControllerJob.
void WriteJob(const fs::path& path, const kestrova::NGPSTime& first, const std::vector<Point>& points)
{
    // FileName is the name of the data file without its extension, and has to change along with
    // it. The DTD named here is looked for in the directory that the fixture registers.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\">\n"
        "<Job Created=\"2009-7-3 12:00:00\" AutoPtId=\"1\">\n<Chronology>\n"
        "<GpsSettings Sequence=\"2\" TimeStamp=\"2009-7-3 11:00:00\" Receiver=\"1\">"
        "<FileName>SITE0101</FileName><FileSize>1024</FileSize></GpsSettings>\n"
        "<GpsReceiver Sequence=\"3\" TimeStamp=\"2009-7-3 11:00:00\" Antenna=\"4\" Settings=\"2\"/>\n"
        "<GpsAntenna Sequence=\"4\" TimeStamp=\"2009-7-3 11:00:00\" Receiver=\"3\"><Make>Pellion</Make>"
        "<Model>PX1</Model><Radius>0.000</Radius><SlantOffset>0.000</SlantOffset>"
        "<VerticalOffset>0.000</VerticalOffset></GpsAntenna>\n";
    // Starts above the sequence numbers 2 to 4 used by the fixed elements.
    int seq = 10;
    for (const Point& p : points) {
        // Each point takes two numbers, 10 and 11, then 12 and 13. The observation refers to its
        // height by the first of them.
        const int height = seq++, point = seq++;
        xml += "<GpsAntennaHeight Sequence=\"" + std::to_string(height) +
               "\" TimeStamp=\"2009-7-3 11:01:00\" Antenna=\"4\"><Height>" + p.height +
               "</Height><Method Method=\"vertical\"/></GpsAntennaHeight>\n";
        xml += "<GpsPointObservation Sequence=\"" + std::to_string(point) +
               "\" TimeStamp=\"2009-7-3 11:05:00\" Receiver=\"3\" AntennaHeight=\"" +
               std::to_string(height) + "\" Settings=\"2\"><PointId>" + p.name +
               "</PointId><StartTime>" + GpsTime(first, p.from) + "</StartTime><StopTime>" +
               GpsTime(first, p.to) + "</StopTime></GpsPointObservation>\n";
    }
    xml += "</Chronology>\n</Job>\n";
    // The temporary stream closes at the end of this statement, so the job file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary) << xml;
}

// Gives each test its own folder with a data file in it, and finds out when the data starts. A
// test then puts a job file, or none, beside the data file and reads the input header, which fills
// the options; the conversion takes the occupations from those same options.
class JobOccupations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both settings outlive the fixture, so a test that changes the library folder has to put
        // it back.
        SetJobLibraryFolder(KESTROVA_JOBXML_DIR);
        AddJobSearchDirectory(KESTROVA_DTD_DIR);
        data_ = WriteDataFile(dir_ / "SITE0101.plq");
        // The receiver is opened just to learn the first epoch, to which the job times are added.
        // It is freed when SetUp ends, before any test reads the file itself.
        std::unique_ptr<NReceiver> r(GetReceiver(NString(data_.c_str()), 1, 1, 0));
        // A fatal failure here also keeps the test body from running.
        ASSERT_TRUE(r);
        first_ = r->GetHeader().firstEpoch;
    }
    // The observation file of a GPS-only conversion of the data file; empty
    // when the conversion fails.
    std::string ConvertGpsObservations(PKestrovaOptions& opt)
    {
        // Changes the caller's options. They must already have been through ReadInputHeader,
        // because the list of occupations reaches the conversion inside them.
        opt.gpsOnly = true;
        opt.alignedOnly = false;
        PRinexConverter c(MakeProgramId("orbelle", 3, 1));
        ConversionCounts counts;
        // The data file is passed in both of the last two places.
        const ConversionFileNames names{(dir_ / "out.09O").string(), (dir_ / "out.09N").string(),
                                        (dir_ / "out.09G").string(), data_.string(), data_.string()};
        if (c.Convert(opt, names, counts, nullptr) != kConverted)
            return {};
        return SlurpFile(dir_ / "out.09O");
    }

    testsupport::TempDir dir_;
    fs::path data_;
    kestrova::NGPSTime first_;
};

}  // namespace

TEST_F(JobOccupations, SeveralReplaceTheFilesOwnAndBecomeStaticSegments)
{
    // Seconds 0 to 2 and 3 to 5 share out the six epochs, three to each occupation, with no
    // overlap.
    WriteJob(dir_ / "site.stx", first_, {{"EAST", "1.5", 0, 2}, {"WEST", "2.25", 3, 5}});
    PKestrovaOptions opt;
    ASSERT_TRUE(ReadInputHeader(opt, data_.c_str()));
    ASSERT_EQ(opt.siteObsList.Count(), 2);
    EXPECT_STREQ(opt.siteObsList.At(0)->name.Chars(), "EAST");
    EXPECT_STREQ(opt.siteObsList.At(1)->name.Chars(), "WEST");
    // Several occupations: the marker stays open, the height is the header's
    // (a Pellion header carries none; its site record's is the occupation's).
    EXPECT_EQ(opt.markerName, "");
    EXPECT_EQ(opt.antennaHeight, "0.000");

    const std::string obs = ConvertGpsObservations(opt);
    ASSERT_FALSE(obs.empty());
    // The name found first belongs to the earlier segment, so comparing the two positions checks
    // the order in time.
    const size_t east = obs.find("EAST"), west = obs.find("WEST");
    ASSERT_NE(east, std::string::npos) << obs;
    ASSERT_NE(west, std::string::npos) << obs;
    EXPECT_LT(east, west);
    // Each segment carries its own height, 1.5 and 2.25, although the header's height above is
    // 0.000.
    EXPECT_NE(obs.find("        1.5000        0.0000        0.0000                  ANTENNA: DELTA H/E/N"),
              std::string::npos)
        << obs;
    EXPECT_NE(obs.find("        2.2500        0.0000        0.0000                  ANTENNA: DELTA H/E/N"),
              std::string::npos)
        << obs;
    // The blanks after the name limit the search to a padded header field, so the file's own site
    // must not be left as a marker.
    EXPECT_EQ(obs.find("PIER 7                 "), std::string::npos) << obs;
}

TEST_F(JobOccupations, OneListedOccupationLeavesTheFilesOwn)
{
    // This occupation spans all six epochs and has another name and height than the site record.
    // With just one in the job, the single entry and the header values are still those of the
    // file: "PIER 7" and 1.650, not 1.5.
    WriteJob(dir_ / "site.stx", first_, {{"EAST", "1.5", 0, 5}});
    PKestrovaOptions opt;
    ASSERT_TRUE(ReadInputHeader(opt, data_.c_str()));
    ASSERT_EQ(opt.siteObsList.Count(), 1);
    EXPECT_EQ(opt.markerName, "PIER 7");
    EXPECT_EQ(opt.antennaHeight, "1.650");
}

TEST_F(JobOccupations, TheConversionProgramReadsTheJobThroughTheLibraryItLoads)
{
    // The program carries its own C++ runtime; the library it loads for the
    // job brings the shared one, and the occupations pass between the two.
    WriteJob(dir_ / "site.stx", first_, {{"EAST", "1.5", 0, 2}, {"WEST", "2.25", 3, 5}});
    // Named apart from the out.* files that the conversion inside the test process writes.
    const fs::path obsFile = dir_ / "program.09O";
    // The quotes keep paths with blanks whole. Standard error is joined in, so a failed check
    // shows the program's messages too.
    const std::string result = testsupport::commandOutput(
        "'" KESTROVA_CONVERT_PROGRAM "' '" + data_.string() + "' '" + obsFile.string() + "' '" +
        (dir_ / "program.09N").string() + "' '" + (dir_ / "program.09G").string() + "' --gps-only 2>&1");
    // The program reports the conversion result as text, and 0 is success.
    EXPECT_NE(result.find("result 0"), std::string::npos) << result;
    const std::string obs = SlurpFile(obsFile);
    const size_t east = obs.find("EAST"), west = obs.find("WEST");
    ASSERT_NE(east, std::string::npos) << obs;
    ASSERT_NE(west, std::string::npos) << obs;
    EXPECT_LT(east, west);
}

TEST_F(JobOccupations, ABrokenJobFileLeavesTheFilesOwn)
{
    // The elements are never closed, so the parser fails at the end of the file.
    std::ofstream(dir_ / "site.stx") << "<?xml version=\"1.0\"?><Job><Chronology>";
    PKestrovaOptions opt;
    // A job file that cannot be read names no entry.
    EXPECT_TRUE(ReadInputHeader(opt, data_.c_str()));
    EXPECT_EQ(opt.markerName, "PIER 7");
}

TEST_F(JobOccupations, AMissingJobLibraryIsNamedWhenAJobFileIsToBeRead)
{
    // A folder without the library stands for an installation that lacks it.
    testsupport::TempDir empty;
    SetJobLibraryFolder(empty.path());
    PKestrovaOptions opt;
    std::string why;
    // No job file: nothing is loaded, the file's own occupation is taken.
    EXPECT_TRUE(ReadInputHeader(opt, data_.c_str(), &why));
    WriteJob(dir_ / "site.stx", first_, {{"EAST", "1.5", 0, 2}, {"WEST", "2.25", 3, 5}});
    // The result is kept and checked later, so that the library folder is restored before an
    // expectation can fail.
    const bool read = ReadInputHeader(opt, data_.c_str(), &why);
    SetJobLibraryFolder(KESTROVA_JOBXML_DIR);
    EXPECT_FALSE(read);
    // The message has to name the missing file and say what to do, since the user sees no other
    // cause.
    EXPECT_NE(why.find("libkestrova_jobxml.so"), std::string::npos) << why;
    EXPECT_NE(why.find("Reinstall the program"), std::string::npos) << why;
}

namespace {

// The job of a hand controller with one occupation per point, made on a
// stand-in device and turned into its job XML file by the job filter.
void WriteHandControllerJob(const fs::path& folder, const kestrova::NGPSTime& first,
                            const std::vector<Point>& points)
{
    using namespace gantrel;
    ostest::ScopedEnv env;
    // Set before the job is created, because CreateJob gets a device path that does not contain
    // the folder.
    env.Set("ORBELLE_HANDHELD_ROOT", folder.c_str());
    // The string lives until the end of the full statement, so Get() may be passed straight to a
    // call but not kept in a variable.
    auto B = [](const std::u16string& t) { return com::Bstr::Copy(t); };
    PellionJob* job = PellionJob::Create();
    // A failure leaves just this function. The calling test goes on and fails at its own count of
    // occupations.
    ASSERT_EQ(job->CreateJob(B(u"\\JOB1.sta").Get()), S_OK);
    // Returns a reference that the caller has to release. The casts at the calls are unchecked, so
    // the interface must match the record type asked for.
    auto create = [&](int32_t type) {
        IUnknown* r = nullptr;
        EXPECT_EQ(job->CreateRecord(type, &r), S_OK);
        return r;
    };
    auto* settings = static_cast<IPellionGpsSettings*>(create(kGpsSettings));
    settings->PutFileName(B(u"SITE0101").Get());
    auto* receiver = static_cast<IPellionGpsReceiver*>(create(kGpsReceiver));
    receiver->PutModel(B(u"PX1").Get());
    receiver->Save();
    // The settings are created first but saved after the receiver, which they point to.
    settings->SetReceiver(receiver);
    settings->Save();
    auto* antenna = static_cast<IPellionGpsAntenna*>(create(kGpsAntenna));
    antenna->PutModel(B(u"PX1").Get());
    antenna->SetReceiver(receiver);
    antenna->Save();
    for (const Point& p : points) {
        auto* height = static_cast<IPellionGpsAntennaHeight*>(create(kGpsAntennaHeight));
        height->PutHeight(std::stod(p.height));
        height->PutMethod(2);
        height->SetAntenna(antenna);
        height->Save();
        auto* point = static_cast<IPellionGpsPointObservation*>(create(kGpsPointObservation));
        // The name is passed with its markup characters as they are; escaping them is left to the
        // job filter.
        point->PutPointId(B(com::Utf8ToWide(p.name)).Get());
        point->SetReceiver(receiver);
        point->SetAntennaHeight(height);
        // The casts drop any fraction of a second, and the braces would not compile without them.
        // Second 7000 with an offset of 3 gives 7003.
        GpsWeekTime start{static_cast<int16_t>(first.Week()), static_cast<int32_t>(first.Seconds() + p.from)};
        GpsWeekTime stop{static_cast<int16_t>(first.Week()), static_cast<int32_t>(first.Seconds() + p.to)};
        point->PutGpsStartTime(&start);
        point->PutGpsStopTime(&stop);
        EXPECT_EQ(point->Save(), S_OK);
        // The point and its height belong to this round alone. The antenna and receiver serve
        // every round and are released after the loop.
        point->Release();
        height->Release();
    }
    antenna->Release();
    receiver->Release();
    settings->Release();
    // The job is still needed here, so it is released last.
    EXPECT_EQ(WriteJobXmlFile(job, (folder / "site.stx").c_str()), S_OK);
    job->Release();
}

}  // namespace

TEST_F(JobOccupations, TheHandControllersJobFileGivesItsOccupationsNamesWithMarkupIncluded)
{
    // The names hold &, < and >, which have to be escaped in the XML and come back unchanged. They
    // are checked twice, in the list of occupations and in the RINEX file.
    WriteHandControllerJob(dir_.path(), first_, {{"E&1", "1.5", 0, 2}, {"W<2>", "2.25", 3, 5}});
    PKestrovaOptions opt;
    ASSERT_TRUE(ReadInputHeader(opt, data_.c_str()));
    ASSERT_EQ(opt.siteObsList.Count(), 2);
    EXPECT_STREQ(opt.siteObsList.At(0)->name.Chars(), "E&1");
    EXPECT_STREQ(opt.siteObsList.At(1)->name.Chars(), "W<2>");

    const std::string obs = ConvertGpsObservations(opt);
    ASSERT_FALSE(obs.empty());
    const size_t east = obs.find("E&1"), west = obs.find("W<2>");
    ASSERT_NE(east, std::string::npos) << obs;
    ASSERT_NE(west, std::string::npos) << obs;
    EXPECT_LT(east, west);
    EXPECT_NE(obs.find("        2.2500        0.0000        0.0000                  ANTENNA: DELTA H/E/N"),
              std::string::npos)
        << obs;
}
