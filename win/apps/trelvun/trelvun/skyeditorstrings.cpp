/*
 * Passes the editors' string entries through under the shell's own name.
 */
#include "win/apps/dunmoth/quintabe/editors/edittexts.h"
#include "win/apps/trelvun/trelvun/skystrings.h"

std::span<const os::StringEntry> SkyvaneEditorEntries() { return EditorStringEntries(); }
