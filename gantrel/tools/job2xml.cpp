// gantrel-job2xml: writes the job XML file of a job on the hand controller
// (the stand-in device image), as the job filter does when the job is
// synchronised.
//
//   gantrel-job2xml [--device-root DIR] DEVICE-PATH OUTPUT
//
// DEVICE-PATH is the job's path on the device, e.g.
// "\My Documents\Travek Pellion\JOB1.sta"; OUTPUT is replaced atomically.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "classlib/base/entryguard.h"
#include "gantrel/job.h"
#include "gantrel/jobxml.h"
#include "platform/wince/rapi.h"

namespace {

// Returns 2, which sets a wrong command line apart from a failed run (1). For --help the caller
// drops this value and returns 0.
int Usage()
{
    std::fprintf(stderr,
                 "usage: gantrel-job2xml [--device-root DIR] DEVICE-PATH OUTPUT\n"
                 "  DEVICE-PATH  the job on the device, e.g. \"\\My Documents\\Travek Pellion\\JOB1.sta\"\n"
                 "  OUTPUT       the job XML file to write\n"
                 "  DIR          the device image folder (default: $ORBELLE_HANDHELD_ROOT, else\n"
                 "               $XDG_DATA_HOME/orbelle/handheld)\n");
    return 2;
}

// Collects the arguments, checks the device folder, then opens the job and writes the XML. One hr
// carries the outcome of both last steps to the exit status.
int Run(int argc, char** argv)
{
    std::string root, source, output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--device-root" && i + 1 < argc)
            root = argv[++i];
        else if (arg == "--help" || arg == "-h")
            return Usage(), 0;
        else if (source.empty())
            source = arg;
        else if (output.empty())
            output = arg;
        else
            return Usage();
    }
    if (source.empty() || output.empty())
        return Usage();
    // The option travels through the environment, so it must be set before DeviceRoot is called;
    // the final 1 lets it override an inherited value.
    if (!root.empty())
        setenv("ORBELLE_HANDHELD_ROOT", root.c_str(), 1);

    const auto device = wince::DeviceRoot();
    std::error_code ec;
    // Checked first so that a wrong folder gets its own message instead of being reported as a
    // missing job. The ec overload reports errors without throwing.
    if (!std::filesystem::is_directory(device, ec)) {
        std::fprintf(stderr, "gantrel-job2xml: the device image %s does not exist; name it with --device-root.\n",
                     device.c_str());
        return 1;
    }
    gantrel::PellionJob* job = gantrel::PellionJob::Create();
    com::Bstr path = com::Bstr::Copy(com::Utf8ToWide(source));
    HRESULT hr = job->OpenJob(path.Get());
    if (FAILED(hr)) {
        std::fprintf(stderr,
                     "gantrel-job2xml: cannot open the job %s on the device %s (it is missing or not a job "
                     "database); check the path, with '\\' between folders.\n",
                     source.c_str(), device.c_str());
    } else {
        // Reached only with an open job; a failure here replaces the success in hr and so turns
        // the exit status into 1.
        hr = gantrel::WriteJobXmlFile(job, output.c_str());
        if (FAILED(hr))
            std::fprintf(stderr,
                         "gantrel-job2xml: the job XML file %s was not written (error 0x%08X): a record of the "
                         "job could not be read or the file could not be saved; check the folder and the job.\n",
                         output.c_str(), static_cast<unsigned>(hr));
    }
    // Both outcomes meet here, so the job is closed and its reference released after a failed open
    // too.
    job->CloseJob();
    job->Release();
    return FAILED(hr) ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return entryguard::Main("gantrel-job2xml", [&] { return Run(argc, argv); });
}
