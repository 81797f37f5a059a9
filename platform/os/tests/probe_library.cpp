// A library that the loader test loads by its Windows name.
#include "platform/os/stringtable.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

PROBE_EXPORT int ProbeAnswer(int x) { return x * 2 + 1; }

// The program module as the library sees it: the host's own when both use the
// one shared platform library.
PROBE_EXPORT const os::ResourceModule* ProbeProgramModule() { return os::ProgramModule(); }
