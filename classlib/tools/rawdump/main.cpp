// rawdump: prints what the conversion library's readers make of a file, in
// the canonical form of rawdump.h.

#include <cstring>
#include <iostream>

#include "classlib/base/entryguard.h"
#include "classlib/tools/rawdump/rawdump.h"

namespace {

struct Option {
    const char* flag;
    unsigned section;
};

constexpr Option kOptions[] = {
    {"--types", rawdump::kTypes},   {"--header", rawdump::kHeader},
    {"--epochs", rawdump::kEpochs}, {"--sites", rawdump::kSites},
    {"--models", rawdump::kModels}, {"--orbits", rawdump::kOrbits},
    {"--positions", rawdump::kPositions},
};

int usage()
{
    std::cerr << "usage: rawdump [--types] [--header] [--epochs] [--sites] [--models] "
                 "[--orbits] [--positions] FILE...\n"
                 "Without a section option every section is printed.\n";
    return 1;
}

}  // namespace

static int RunProgram(int argc, char** argv)
{
    // Section bits accumulate over the options: --types --orbits gives 1 | 32 = 33. Zero after the
    // loop means that no section was named, and all are printed.
    unsigned sections = 0;
    int first = 1;
    // Options end at the first argument that does not start with "--". Whatever follows is a file
    // name, even if it starts with "--", so options must come before the files.
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        bool known = false;
        for (const Option& o : kOptions)
            if (std::strcmp(argv[first], o.flag) == 0) {
                sections |= o.section;
                known = true;
            }
        if (!known) {
            std::cerr << "rawdump: unknown option " << argv[first] << '\n';
            return usage();
        }
    }
    if (first >= argc)
        return usage();
    if (sections == 0)
        sections = rawdump::kAll;
    int status = 0;
    for (int i = first; i < argc; ++i) {
        // The name line appears only with several files, so the dump of a single file holds
        // nothing but the canonical lines.
        if (argc - first > 1)
            std::cout << "file " << argv[i] << '\n';
        int s = rawdump::Dump(std::cout, std::cerr, argv[i], sections, rawdump::Families());
        // The highest status wins, and a failure does not stop the run: files that give 0, 2, 0
        // are all dumped and the program returns 2.
        if (s > status)
            status = s;
    }
    return status;
}

int main(int argc, char** argv)
{
    return entryguard::Main("rawdump", [&] { return RunProgram(argc, argv); });
}
