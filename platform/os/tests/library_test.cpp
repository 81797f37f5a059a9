/*
 * Checks how a Windows library name becomes a Linux one, and what loading by such a name gives:
 * callable functions, the process's shared state, only the intended exports, or an error text. The
 * tests load two small probe libraries that are built beside them.
 */
#include "platform/os/library.h"

#include <gtest/gtest.h>

#include "platform/os/stringtable.h"

namespace {

TEST(LibraryName, OneRuleMapsEveryWindowsName) {
    // The folder and a ".dll" in either case are dropped, the rest is put in lower case, then
    // "lib" and ".so" go round it.
    struct Case {
        const char* windows;
        const char* linux;
    } cases[] = {{"kestrova.dll", "libkestrova.so"}, {"Lissomar.dll", "liblissomar.so"},
                 {"zuvex32.dll", "libzuvex32.so"},   {"HALVORK.DLL", "libhalvork.so"},
                 {"gantrel", "libgantrel.so"},       {"C:\\Apps\\Bin\\Nerabell.dll", "libnerabell.so"}};
    for (const auto& c : cases) EXPECT_EQ(os::MapLibraryName(c.windows), c.linux) << c.windows;
}

TEST(Library, LoadsFromTheProgramFolderAndResolvesByName) {
    std::string error;
    auto lib = os::Library::Load("OsProbe.dll", &error);
    ASSERT_NE(lib, nullptr) << error;
    auto answer = lib->Function<int (*)(int)>("ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    // The probe returns x * 2 + 1, so 20 gives 41.
    EXPECT_EQ(answer(20), 41);
    EXPECT_EQ(lib->Symbol("NoSuchEntry"), nullptr);
}

// A store of the platform set by the program is the one the library reads:
// both use the shared platform library, not a copy each.
TEST(Library, ALoadedLibrarySeesTheProgramsProcessWideState) {
    static const os::StringEntry kEntries[] = {{1, "probe"}};
    static const os::ResourceModule module{"probe host", kEntries};
    // The program module is shared by the whole process, so the former one is kept and put back at
    // the end.
    const os::ResourceModule* before = os::ProgramModule();
    os::SetProgramModule(&module);
    auto lib = os::Library::Load("OsProbe.dll");
    ASSERT_NE(lib, nullptr);
    auto seen = lib->Function<const os::ResourceModule* (*)()>("ProbeProgramModule");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen(), &module);
    os::SetProgramModule(before);
}

TEST(Library, AComServerExportsItsFourEntriesAndNothingElse) {
    std::string error;
    auto lib = os::Library::Load("OsComProbe.dll", &error);
    ASSERT_NE(lib, nullptr) << error;
    for (const char* entry : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_NE(lib->Symbol(entry), nullptr) << entry;
    // The probe's source marks this function for export like the four entries, so its absence
    // comes from how the library is built.
    EXPECT_EQ(lib->Symbol("ProbeNotAnEntry"), nullptr);
}

TEST(Library, MissingLibraryIsReportedWithItsNames) {
    std::string error;
    EXPECT_EQ(os::Library::Load("absent.dll", &error), nullptr);
    EXPECT_NE(error.find("absent.dll"), std::string::npos);
    EXPECT_NE(error.find("libabsent.so"), std::string::npos);
}

}  // namespace
