#pragma once
// A stand-in device for the job filter's tests: a fresh device image folder
// with the jobs folder, the UTC zone and a manual clock, and the sample job
// whose job XML the tests know byte for byte.

#include <filesystem>
#include <string>

#include "gantrel/interfaces.h"
#include "platform/com/ptr.h"
#include "platform/os/clock.h"
#include "platform/os/tests/scoped_env.h"
#include "testsupport/realdata.h"

namespace gantreltest {

// 2009-07-03 10:00:00 UTC.
std::chrono::system_clock::time_point SampleStart();

class Device {
public:
    Device();
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::filesystem::path& root() const { return dir_.path(); }
    // The host folder of "\My Documents\Travek Pellion".
    std::filesystem::path JobFolder() const;
    os::ManualClock& clock() { return clock_; }

private:
    // Reads the zone again once the environment is restored (members end in
    // reverse order).
    struct ZoneReset {
        ~ZoneReset();
    };

    testsupport::TempDir dir_;
    ZoneReset zoneReset_;
    ostest::ScopedEnv env_;
    os::ManualClock clock_;
    os::Clock* previous_;
};

// A new job object (through the module's class factory), with one reference.
com::Ptr<gantrel::IPellionJob> NewJob();

// A new record of `type` in `job`, as its interface `T`.
template <class T>
com::Ptr<T> NewRecord(gantrel::IPellionJob* job, int32_t type)
{
    IUnknown* record = nullptr;
    if (FAILED(job->CreateRecord(type, &record)))
        return {};
    return com::Ptr<T>::Adopt(static_cast<T*>(record));
}

// The sequence number of a record, -1 for none.
int16_t SequenceOf(IUnknown* record);

// Creates the sample job at `devicePath` (one minute of the device clock
// between records) and closes it.
void MakeSampleJob(os::ManualClock& clock, const std::u16string& devicePath);
inline constexpr char16_t kSamplePath[] = u"\\My Documents\\Travek Pellion\\JOB1.sta";

// The sample job's document, as UTF-8 text (the file is its UTF-16LE form
// after the byte order mark).
extern const char* const kSampleXml;

// UTF-16LE bytes with the byte order mark of a UTF-8 text.
std::string Utf16File(const std::string& utf8);

}  // namespace gantreltest
