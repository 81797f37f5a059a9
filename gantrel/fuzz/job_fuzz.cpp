// A job volume of any bytes, opened as a job: writing it as job XML leaves
// the job as it was read, so a second export, and one of the job opened
// again, give the same document and the same automatic point id.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "platform/com/bstr.h"
#include "testsupport/fuzzinput.h"

using namespace gantrel;
namespace fs = std::filesystem;

namespace {

constexpr char16_t kJobPath[] = u"\\My Documents\\Travek Pellion\\FUZZ.sta";

// The device root, made once; the job file in it is the input.
const fs::path& JobFile()
{
    static const fs::path file = [] {
        const fs::path root = fuzzinput::Folder() / "device";
        fs::create_directories(root / "My Documents" / "Travek Pellion");
        setenv("ORBELLE_HANDHELD_ROOT", root.c_str(), 1);
        setenv("TZ", "UTC", 1);
        tzset();
        return root / "My Documents" / "Travek Pellion" / "FUZZ.sta";
    }();
    return file;
}

// The document and the automatic point id after it, or nothing when the job
// does not open.
struct Export {
    HRESULT result;
    std::u16string document;
    std::u16string autoPtId;
    bool operator==(const Export&) const = default;
};

Export Write(IPellionJob* job)
{
    TextSink sink;
    Export out{WriteJobXml(job, sink), {}, {}};
    out.document = std::move(sink.text);
    com::Bstr id;
    job->GetAutoPtId(id.Out());
    out.autoPtId = id.View();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(JobFile(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                        static_cast<std::streamsize>(size));
    PellionJob* job = PellionJob::Create();
    com::Bstr path = com::Bstr::Copy(kJobPath);
    if (job->OpenJob(path.Get()) == S_OK) {
        com::Bstr id;
        job->GetAutoPtId(id.Out());
        const std::u16string opened(id.View());
        const Export first = Write(job);
        FUZZ_CHECK(first.autoPtId == opened);
        FUZZ_CHECK(Write(job) == first);
        job->CloseJob();
        FUZZ_CHECK(job->OpenJob(path.Get()) == S_OK);
        FUZZ_CHECK(Write(job) == first);
    }
    job->CloseJob();
    job->Release();
    return 0;
}
