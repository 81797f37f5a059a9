#pragma once
// The main program's application helper: its settings file is "TRELVUN.INI".

#include "indep/orlatec/apphlpa.h"

class VSkyvaneApplicationHelper : public VApplicationHelperAbstract {
public:
    using VApplicationHelperAbstract::VApplicationHelperAbstract;
    std::string& GetIniFileName(std::string& out) override;
};
