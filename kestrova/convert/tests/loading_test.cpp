// What the conversion program maps: converting a raw file loads no job XML
// support, nor the libraries the XML parser pulls in, nor a shared library of
// ours.

#include <string>

#include <gtest/gtest.h>

#include "testsupport/command.h"
#include "testsupport/realdata.h"

TEST(ConversionProgram, ConvertingARawFileLoadsNoJobXmlSupport)
{
    ORBELLE_REAL_DATA(input, "rcvraw/oemv_200911218.gps");
    testsupport::TempDir out;
    // The dynamic loader names each library it starts, on standard error.
    const std::string loaded = testsupport::commandOutput(
        "LD_DEBUG=libs '" KESTROVA_CONVERT_PROGRAM "' '" + input.string() + "' '" + (out / "o").string() +
        "' '" + (out / "n").string() + "' '" + (out / "g").string() + "' 2>&1 >/dev/null | grep 'calling init'");
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << loaded;
    for (const char* unwanted : {"kestrova_jobxml", "xerces", "libicu", "libcurl", "gnutls", "ldap", "libplatform_os"})
        EXPECT_EQ(loaded.find(unwanted), std::string::npos) << unwanted << " in\n" << loaded;
    EXPECT_TRUE(std::filesystem::file_size(out / "o") > 0);
}
