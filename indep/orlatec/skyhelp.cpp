#include "indep/orlatec/skyhelp.h"

std::string& VSkyvaneApplicationHelper::GetIniFileName(std::string& out) {
    return GetDirectoryServer()->MakeProgramFilePath("TRELVUN.INI", out);
}

// The main program is the one program of the system that runs the helper
// singleton, so its helper is the one the creator makes.
VApplicationHelperAbstract* VApplicationHelperCreator::Create() { return new VSkyvaneApplicationHelper; }
