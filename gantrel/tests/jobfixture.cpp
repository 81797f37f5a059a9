/*
 * Sets up a simulated handheld for the tests, fills it with a sample job and holds the XML
 * expected from exporting that job. A Device has to exist before a job is made: it directs the
 * handheld's files to a temporary folder, sets the zone to UTC and installs a manual clock.
 * MakeSampleJob creates its records through the job's own interfaces and moves that clock on by a
 * minute before each one, which yields the time stamps in kSampleXml. Records, their order and the
 * XML text depend on each other, so a change to one needs the matching change in the other.
 */
#include "gantrel/tests/jobfixture.h"

#include <ctime>

#include <gtest/gtest.h>

#include "gantrel/module.h"
#include "platform/com/bstr.h"

using namespace gantrel;

namespace gantreltest {

// Appears in kSampleXml as the job's Created time; the first record follows one minute later.
std::chrono::system_clock::time_point SampleStart()
{
    return std::chrono::system_clock::from_time_t(1246615200);  // 2009-07-03 10:00:00 UTC
}

// The root is set before the job folder is created in it, and tzset makes the C library take up
// the changed TZ. The clock in use until then is kept for the destructor.
Device::Device() : clock_(SampleStart())
{
    env_.Set("ORBELLE_HANDHELD_ROOT", dir_.path().c_str());
    env_.Set("TZ", "UTC");
    tzset();
    std::filesystem::create_directories(JobFolder());
    previous_ = os::SetClock(&clock_);
}

// The clock must be put back before clock_ is destroyed, or the installed pointer would dangle.
Device::~Device() { os::SetClock(previous_); }

// tzset reads whatever TZ holds at that moment, so this helps only if it runs after the variable
// has been restored.
Device::ZoneReset::~ZoneReset() { tzset(); }

// The folder on the PC that stands for "\My Documents\Travek Pellion" on the handheld, so tests
// can check the files directly.
std::filesystem::path Device::JobFolder() const { return dir_.path() / "My Documents" / "Travek Pellion"; }

// Goes through the class factory, as a client would, but calls GetClassObject directly and so
// needs no registration. A failure is recorded and gives a null pointer; it does not end the
// calling test.
com::Ptr<IPellionJob> NewJob()
{
    com::Ptr<IClassFactory> factory;
    EXPECT_EQ(GetClassObject(CLSID_PellionJob, IID_IClassFactory, factory.OutVoid()), S_OK);
    com::Ptr<IPellionJob> job;
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPellionJob, job.OutVoid()), S_OK);
    }
    return job;
}

// Gives -1 for a null record. The cast does no QueryInterface, so pass only records obtained from
// a job.
int16_t SequenceOf(IUnknown* record)
{
    int16_t sequence = -1;
    if (record)
        static_cast<IPellionRecord*>(record)->GetSequence(&sequence);
    return sequence;
}

namespace {

com::Bstr FixtureBstr(const char16_t* text) { return com::Bstr::Copy(text); }

}  // namespace

// The ASSERT macros require a void function and leave only this one when they fail; the calling
// test runs on with a partly filled job.
void MakeSampleJob(os::ManualClock& clock, const std::u16string& devicePath)
{
    using namespace std::chrono_literals;
    auto job = NewJob();
    com::Bstr path = com::Bstr::Copy(devicePath);
    ASSERT_EQ(job->CreateJob(path.Get()), S_OK);
    auto tick = [&] { clock.Advance(60s); };

    tick();
    // Number and time stamp are fixed at creation: this record stays number 1 at 10:01 although it
    // is saved after the receiver it refers to.
    auto settings = NewRecord<IPellionGpsSettings>(job.Get(), kGpsSettings);  // 1
    settings->PutReceiverMode(1);
    settings->PutElevationMask(10);
    settings->PutEpochLogInterval(5);
    settings->PutFileName(FixtureBstr(u"SITE0101").Get());
    settings->PutFileSize(1024);

    tick();
    auto receiver = NewRecord<IPellionGpsReceiver>(job.Get(), kGpsReceiver);  // 2
    // The ampersand here and the angle brackets in the model make the export show its escaping.
    receiver->PutMake(FixtureBstr(u"Pellion & Sons").Get());
    receiver->PutModel(FixtureBstr(u"PX<1>").Get());
    receiver->PutSerialNumber(FixtureBstr(u"0012").Get());
    com::Bstr v1 = FixtureBstr(u"2.10"), v2 = FixtureBstr(u"1.0");
    // The entries only point at the strings, so v1 and v2 have to live until PutFirmware returns.
    // Kinds 1 and 2 appear as "operational" and "boot".
    FirmwareEntry firmware[] = {{1, v1.Get()}, {2, v2.Get()}};
    receiver->PutFirmware(2, firmware);
    receiver->PutNumberOfChannels(12);
    ASSERT_EQ(receiver->Save(), S_OK);
    ASSERT_EQ(settings->SetReceiver(receiver.Get()), S_OK);
    ASSERT_EQ(settings->Save(), S_OK);

    tick();
    auto antenna = NewRecord<IPellionGpsAntenna>(job.Get(), kGpsAntenna);  // 3
    antenna->PutModel(FixtureBstr(u"PX1 \"choke\"").Get());
    antenna->PutRadius(0.1);
    // Exactly representable in binary and halfway between two values of three decimals; the
    // expected text is 0.062, the even neighbour.
    antenna->PutVerticalOffset(0.0625);
    antenna->PutDescription(FixtureBstr(u"north pier").Get());
    ASSERT_EQ(antenna->SetReceiver(receiver.Get()), S_OK);
    ASSERT_EQ(antenna->Save(), S_OK);

    tick();
    auto status = NewRecord<IPellionGpsReceiverStatus>(job.Get(), kGpsReceiverStatus);  // 4
    status->PutAvailableStorage(2048);
    // A level of zero is a value and is exported, whereas the remaining time of -1 below produces
    // no element.
    status->PutBatteryLevel(0.0);
    status->PutBatteryRemaining(-1);
    ASSERT_EQ(status->SetReceiver(receiver.Get()), S_OK);
    ASSERT_EQ(status->Save(), S_OK);

    tick();
    auto tracking = NewRecord<IPellionGpsTrackingStatus>(job.Get(), kGpsTrackingStatus);  // 5
    tracking->PutGpsTime({1539, 388800});
    tracking->PutSatellitesTracked(2);
    tracking->PutPDOP(1.8);
    tracking->PutHDOP(1.1);
    tracking->PutVDOP(1.5);
    // The empty middle slot is skipped in the XML. The 2 passed below counts satellites, not
    // slots: the second one sits in the third slot. Its last value, zero, is left out as well, so
    // PRN 17 has no SNR element.
    SatelliteEntry table[kSatelliteSlots] = {{4, 120, 45, 42}, {}, {17, 300, 12, 0}};
    tracking->PutSatellites(2, table);
    ASSERT_EQ(tracking->SetReceiver(receiver.Get()), S_OK);
    ASSERT_EQ(tracking->Save(), S_OK);

    tick();
    auto height = NewRecord<IPellionGpsAntennaHeight>(job.Get(), kGpsAntennaHeight);  // 6
    height->PutHeight(1.5);
    height->PutMethod(2);
    ASSERT_EQ(height->SetAntenna(antenna.Get()), S_OK);
    ASSERT_EQ(height->Save(), S_OK);

    tick();
    // Created before its owner, so the note gets the lower number and its Owner refers forward to
    // record 8.
    auto note = NewRecord<IPellionNote>(job.Get(), kNote);  // 7
    note->PutText(FixtureBstr(u"a < b & \"c\"").Get());

    tick();
    // Takes the job's automatic id, after which the job's AutoPtId in the XML stands at "1001".
    auto point = NewRecord<IPellionGpsPointObservation>(job.Get(), kGpsPointObservation);  // 8, id "1000"
    ASSERT_EQ(point->SetReceiver(receiver.Get()), S_OK);
    ASSERT_EQ(point->SetAntennaHeight(height.Get()), S_OK);
    point->PutInitialization(1);
    point->PutKnownPoint(2);
    GpsWeekTime start{1539, 388800}, stop{1539, 389400};
    point->PutGpsStartTime(&start);
    point->PutGpsStopTime(&stop);
    point->PutDescription(FixtureBstr(u"first & only").Get());
    // The observation has no Save of its own here, so its fields have to be set before this call.
    ASSERT_EQ(note->SetOwner(point.Get()), S_OK);  // saves the observation
    ASSERT_EQ(note->Save(), S_OK);

    tick();
    auto offset = NewRecord<IPellionGpsTimeOffset>(job.Get(), kGpsTimeOffset);  // 9
    GpsWeekTime gps{1539, 388800};
    // The third field is the day of the week and the fourth the day: Friday 3 July 2009, 12:00.
    SYSTEMTIME local{2009, 7, 5, 3, 12, 0, 0, 0};
    offset->PutGpsTime(&gps);
    offset->PutLocalTime(&local);
    ASSERT_EQ(offset->Save(), S_OK);
    ASSERT_EQ(job->CloseJob(), S_OK);
}

// Some links are not set in MakeSampleJob but follow from others: the receiver lists the antenna,
// status, settings, tracking status and observation that name it, and the observation shows
// Settings 1. Dates have no leading zeros, and lines end in CR LF.
const char* const kSampleXml =
    "<?xml version=\"1.0\"?>\r\n"
    "<!DOCTYPE Job SYSTEM \"PellionJob.1.dtd\" >\r\n"
    "<Job Created=\"2009-7-3 10:00:00\"\r\n"
    "\t\tAutoPtId=\"1001\" >\r\n"
    "\t<Chronology>\r\n"
    "\t\t<GpsSettings Sequence=\"1\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:01:00\"\r\n"
    "\t\t\t\tReceiver=\"2\" >\r\n"
    "\t\t\t<ReceiverMode ReceiverMode=\"static\" />\r\n"
    "\t\t\t<ElevationMask>10</ElevationMask>\r\n"
    "\t\t\t<EpochLogInterval>5</EpochLogInterval>\r\n"
    "\t\t\t<FileName>SITE0101</FileName>\r\n"
    "\t\t\t<FileSize>1024</FileSize>\r\n"
    "\t\t</GpsSettings>\r\n"
    "\t\t<GpsReceiver Sequence=\"2\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:02:00\"\r\n"
    "\t\t\t\tAntenna=\"3\"\r\n"
    "\t\t\t\tStatus=\"4\"\r\n"
    "\t\t\t\tSettings=\"1\"\r\n"
    "\t\t\t\tTrackingStatus=\"5\"\r\n"
    "\t\t\t\tObservation=\"8\" >\r\n"
    "\t\t\t<Make>Pellion &amp; Sons</Make>\r\n"
    "\t\t\t<Model>PX&lt;1&gt;</Model>\r\n"
    "\t\t\t<SerialNumber>0012</SerialNumber>\r\n"
    "\t\t\t<FirmwareVersion Firmware=\"operational\">2.10</FirmwareVersion>\r\n"
    "\t\t\t<FirmwareVersion Firmware=\"boot\">1.0</FirmwareVersion>\r\n"
    "\t\t\t<NumberOfChannels>12</NumberOfChannels>\r\n"
    "\t\t</GpsReceiver>\r\n"
    "\t\t<GpsAntenna Sequence=\"3\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:03:00\"\r\n"
    "\t\t\t\tReceiver=\"2\" >\r\n"
    "\t\t\t<Model>PX1 &quot;choke&quot;</Model>\r\n"
    "\t\t\t<Radius>0.100</Radius>\r\n"
    "\t\t\t<SlantOffset>0.000</SlantOffset>\r\n"
    "\t\t\t<VerticalOffset>0.062</VerticalOffset>\r\n"
    "\t\t\t<Description>north pier</Description>\r\n"
    "\t\t</GpsAntenna>\r\n"
    "\t\t<GpsReceiverStatus Sequence=\"4\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:04:00\"\r\n"
    "\t\t\t\tReceiver=\"2\" >\r\n"
    "\t\t\t<AvailableStorage>2048</AvailableStorage>\r\n"
    "\t\t\t<BatteryLevel>0</BatteryLevel>\r\n"
    "\t\t</GpsReceiverStatus>\r\n"
    "\t\t<GpsTrackingStatus Sequence=\"5\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:05:00\"\r\n"
    "\t\t\t\tReceiver=\"2\" >\r\n"
    "\t\t\t<GpsTime>1539:388800</GpsTime>\r\n"
    "\t\t\t<SatellitesTracked>2</SatellitesTracked>\r\n"
    "\t\t\t<PDOP>1.8</PDOP>\r\n"
    "\t\t\t<HDOP>1.1</HDOP>\r\n"
    "\t\t\t<VDOP>1.5</VDOP>\r\n"
    "\t\t\t<Satellite>\r\n"
    "\t\t\t\t<PRN>4</PRN>\r\n"
    "\t\t\t\t<Azimuth>120</Azimuth>\r\n"
    "\t\t\t\t<Elevation>45</Elevation>\r\n"
    "\t\t\t\t<SNR>42</SNR>\r\n"
    "\t\t\t</Satellite>\r\n"
    "\t\t\t<Satellite>\r\n"
    "\t\t\t\t<PRN>17</PRN>\r\n"
    "\t\t\t\t<Azimuth>300</Azimuth>\r\n"
    "\t\t\t\t<Elevation>12</Elevation>\r\n"
    "\t\t\t</Satellite>\r\n"
    "\t\t</GpsTrackingStatus>\r\n"
    "\t\t<GpsAntennaHeight Sequence=\"6\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:06:00\"\r\n"
    "\t\t\t\tAntenna=\"3\" >\r\n"
    "\t\t\t<Height>1.500</Height>\r\n"
    "\t\t\t<Method Method=\"vertical\" />\r\n"
    "\t\t</GpsAntennaHeight>\r\n"
    "\t\t<Note Sequence=\"7\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:07:00\"\r\n"
    "\t\t\t\tOwner=\"8\" >\r\n"
    "\t\t\t<Text>a &lt; b &amp; &quot;c&quot;</Text>\r\n"
    "\t\t</Note>\r\n"
    "\t\t<GpsPointObservation Sequence=\"8\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:08:00\"\r\n"
    "\t\t\t\tReceiver=\"2\"\r\n"
    "\t\t\t\tAntennaHeight=\"6\"\r\n"
    "\t\t\t\tSettings=\"1\"\r\n"
    "\t\t\t\tNote=\"7\" >\r\n"
    "\t\t\t<PointId>1000</PointId>\r\n"
    "\t\t\t<Initialization Type=\"static\"/>\r\n"
    "\t\t\t<KnownPoint Type=\"known\"/>\r\n"
    "\t\t\t<StartTime>1539:388800</StartTime>\r\n"
    "\t\t\t<StopTime>1539:389400</StopTime>\r\n"
    "\t\t\t<Description>first &amp; only</Description>\r\n"
    "\t\t</GpsPointObservation>\r\n"
    "\t\t<GpsTimeOffset Sequence=\"9\"\r\n"
    "\t\t\t\tTimeStamp=\"2009-7-3 10:09:00\">\r\n"
    "\t\t\t<GpsTime>1539:388800</GpsTime>\r\n"
    "\t\t\t<LocalTime>2009-7-3 12:00:00</LocalTime>\r\n"
    "\t\t</GpsTimeOffset>\r\n"
    "\t</Chronology>\r\n"
    "</Job>\r\n";

// Gives the bytes of an exported file: a byte order mark, then each UTF-16 unit with its low byte
// first, whatever the byte order of the PC. The mark becomes FF FE and "<" becomes 3C 00.
std::string Utf16File(const std::string& utf8)
{
    const std::u16string wide = u"\uFEFF" + com::Utf8ToWide(utf8);
    std::string bytes;
    for (char16_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

}  // namespace gantreltest
