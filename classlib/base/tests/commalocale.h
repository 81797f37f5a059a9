#pragma once
// Puts the whole process into a locale whose decimal separator is a comma, to
// show that number formatting and parsing ignore the process locale. The
// locale is compiled with localedef (Debian package "locales") into a
// temporary folder; tests skip when that is not possible.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testsupport/realdata.h"

class CommaLocale {
public:
    CommaLocale()
    {
        const std::string target = (dir_.path() / "de_DE.UTF-8").string();
        const std::string cmd =
            "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == -1)
            return;
        setenv("LOCPATH", dir_.path().c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                  std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool active() const { return active_; }

private:
    testsupport::TempDir dir_;
    bool active_ = false;
};

#define REQUIRE_COMMA_LOCALE(var)                                                        \
    CommaLocale var;                                                                     \
    if (!var.active())                                                                   \
    GTEST_SKIP() << "no comma-decimal locale (localedef of de_DE from package locales)"
