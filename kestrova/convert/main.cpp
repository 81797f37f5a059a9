// kestrova-convert IN OBS NAV GNAV [--gps-only] [--aligned] [--c2]: converts
// one receiver file to RINEX without windows, taking the header from the file.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "classlib/base/entryguard.h"
#include "kestrova/convert/converter.h"
#include "kestrova/convert/driver.h"
#include "kestrova/convert/heldinput.h"
#include "kestrova/convert/inputheader.h"
#include "kestrova/convert/messages.h"

using namespace kestrova;

static int RunProgram(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s INPUT OBS NAV GNAV [--gps-only] [--aligned] [--c2]\n", argv[0]);
        return 2;
    }
    ConversionFileNames files{argv[2], argv[3], argv[4], argv[1], argv[1]};
    PKestrovaOptions options;
    options.gpsOnly = options.alignedOnly = false;
    for (int i = 5; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--gps-only"))
            options.gpsOnly = true;
        else if (!std::strcmp(argv[i], "--aligned"))
            options.alignedOnly = true;
        else if (!std::strcmp(argv[i], "--c2"))
            options.noC2 = false;
    }
    const bool gpsOnly = options.gpsOnly, aligned = options.alignedOnly, noC2 = options.noC2;
    // The type tests, the header and every pass of the conversion read the
    // input; a small one is held and read from disk once. A large one is
    // read anew by each pass, from the page cache, so memory stays flat
    // whatever the input's size (held whole it cost more time than it saved).
    const InputHold hold(ReadInput(files.obsInput), files.obsInput);
    std::string why;
    // The receiver that read the header converts the file: built again, it
    // would read the file's opening and end again.
    std::unique_ptr<NReceiver> receiver;
    if (!ReadInputHeader(options, files.obsInput.c_str(), &why, &receiver)) {
        std::fprintf(stderr, "%s\n%s\n\n%s\n", messages::kInvalidInputHeader, argv[1], why.c_str());
        return 1;
    }
    files.ephInput = EphemerisInputOf(files.obsInput, receiver.get());
    options.gpsOnly = gpsOnly;
    options.alignedOnly = aligned;
    options.noC2 = noC2;
    PRinexConverter converter(MakeProgramId("kestrova", 1, 0));
    ConversionCounts counts;
    const ConvertResult r = converter.Convert(options, files, counts, nullptr, std::move(receiver));
    if (const char* failed = ConversionDriver::FailureCaption(r)) {
        std::fprintf(stderr, "%s\n%s\n", failed, ConversionDriver::FailureText(files, converter).c_str());
        std::printf("result %d\n", static_cast<int>(r));
        return 1;
    }
    std::printf("%s\nresult %d\n", ConversionDriver::ResultText(counts).c_str(), static_cast<int>(r));
    return 0;
}

int main(int argc, char** argv)
{
    return entryguard::Main("kestrova-convert", [&] { return RunProgram(argc, argv); });
}
