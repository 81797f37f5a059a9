// A stand-in for one of the suite's libraries, built for the tests only: its
// entries write what they received to the file named by ORBELLE_PLUGIN_LOG.
// Built without STUB_ENTRIES it exports nothing.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/apps/trelvun/trelvun/plugins/pluginabi.h"

#ifdef STUB_ENTRIES
namespace {

void Log(const std::string& line) {
    if (const char* path = std::getenv("ORBELLE_PLUGIN_LOG"))
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ShowRinexConversionDlg(const char* xmlFolder,
                                                                              const unsigned char* programId,
                                                                              int fileFamily) {
    std::string record;
    char hex[4];
    for (std::size_t i = 0; i < PKestrovaProgramID::kSize; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", programId[i]);
        record += hex;
    }
    Log(std::string("ShowRinexConversionDlg|") + xmlFolder + "|" + record + "|" + std::to_string(fileFamily));
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ShowPowerupConfigDlg(int showAbout, int model,
                                                                            const char* programFolder) {
    Log("ShowPowerupConfigDlg|" + std::to_string(showAbout) + "|" + std::to_string(model) + "|" + programFolder);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ShowZuvexDlg() {
    Log("ShowZuvexDlg");
    return 1;
}

extern "C" __attribute__((visibility("default"))) int CreateBluetoothDialog(const char16_t* folder) {
    std::string text;
    for (; *folder; ++folder)
        text += *folder < 128 ? std::string(1, static_cast<char>(*folder)) : "U+" + std::to_string(*folder);
    Log("CreateBluetoothDialog|" + text);
    return 0;
}
#endif

// Something to export when there are no entries.
extern "C" __attribute__((visibility("default"))) int StubWithoutEntries() { return 0; }
