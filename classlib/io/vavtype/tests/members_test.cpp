// The member files of the family are recognised before the plain log scan.

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "classlib/io/native/tests/kvfixture.h"
#include "classlib/io/nativeorb/tests/kvorbfixture.h"
#include "classlib/io/vavtype/nvavtype.h"
#include "testsupport/realdata.h"

using namespace kestrova;

namespace {

NString write(const std::filesystem::path& p, const kvfixture::Bytes& b)
{
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return NString(p.c_str());
}

}  // namespace

TEST(VavUzodMembers, NativeObservationFileBeforeTheLogScan)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    std::ifstream in(path, std::ios::binary);
    kvfixture::Bytes logs{std::istreambuf_iterator<char>(in), {}};
    kvfixture::Bytes b = kvfixture::commonHeader("VELMORA", 6);
    kvfixture::obsHeader(b, "", "", 0, 0);
    b.insert(b.end(), logs.begin(), logs.end());
    testsupport::TempDir dir;
    const NString name = write(dir / "obs.kv", b);
    EXPECT_EQ(GetVavUzodReceiverType(name), 23);
    std::unique_ptr<NReceiver> r(GetVavUzodReceiver(name, 1, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->typeCode, 23);
    // The logs behind the header still count for the orbit test.
    EXPECT_EQ(GetVavUzodOrbitType(name), 11);
}

TEST(VavUzodMembers, NativePositionFileHasNoReader)
{
    testsupport::TempDir dir;
    const NString name = write(dir / "pos.kv", kvfixture::commonHeader("VAVUZOD", 10));
    EXPECT_EQ(GetVavUzodPosType(name), 27);
    EXPECT_EQ(GetVavUzodPosReader(name), nullptr);
    EXPECT_EQ(GetVavUzodReceiverType(name), 0);
}

TEST(VavUzodMembers, MissingFile)
{
    const NString name("/nonexistent/file.gps");
    EXPECT_THROW(GetVavUzodReceiverType(name), NXFile);
    EXPECT_EQ(GetVavUzodPosType(name), 0);
    // Each position probe on its own says no rather than throwing.
    for (bool (*probe)(const NString&) : {IsQuintabePosFile, IsKelvanePosFile, IsVavUzodPosLogFile, IsCorvaleQPosFile})
        EXPECT_FALSE(probe(name));
}

// The native orbit files by their header types, before the log scan: a GPS
// orbit file that also carries ephemeris logs stays a native file.
TEST(VavUzodMembers, NativeOrbitFiles)
{
    ORBELLE_REAL_DATA(path, "rcvraw/oem3_20090410.gps");
    std::ifstream in(path, std::ios::binary);
    const kvfixture::Bytes logs{std::istreambuf_iterator<char>(in), {}};
    using namespace kvorbfixture;
    struct Case {
        const char* what;
        kvfixture::Bytes bytes;
        int code;
    } cases[] = {
        {"GPS orbits with logs behind", join({header(7, 2, 0), logs}), 24},
        {"GLONASS orbits", join({header(33, 1, 0), Bytes(96, 0)}), 25},
        {"precise orbits", join({header(25, 1, 0), preciseBlock(1500, 0, {preciseRecord(3, 1e7, 1e7, 1e7)})}), 33},
        {"precise orbits of another maker", join({header(25, 1, 0, "VAVUZOD")}), 0},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NString name(kvorbfixture::write(dir / "orbits.kv", c.bytes).c_str());
        ASSERT_EQ(GetVavUzodOrbitType(name), c.code);
        std::unique_ptr<NOrbitLoader> l(GetVavUzodOrbitLoader(name));
        EXPECT_EQ(l != nullptr, c.code != 0);
    }
}
