// A real receiver file downloaded from the simulated receiver reads back
// through the conversion library's reader epoch for epoch.

#include <filesystem>
#include <fstream>

#include "classlib/io/vavuzod/nvavrcvr.h"
#include "nerabell/corvaleq/tests/fixture.h"
#include "testsupport/realdata.h"

namespace nerabell::corvaleq::testing {
namespace {

std::vector<double> Epochs(const std::filesystem::path& path) {
    kestrova::NVavUzodRcvr r(path.c_str(), 1, 1);
    std::vector<double> times;
    kestrova::NReceiverEpoch e;
    for (int m = kestrova::kReadFirst; r.ReadEpoch(m, e); m = kestrova::kReadNext)
        times.push_back(e.time.Week() * 604800.0 + e.time.Seconds());
    return times;
}

TEST_F(CorvaleQTest, ARealLogFileComesDownWhole) {
    ORBELLE_REAL_DATA(source, "rcvraw/oemv_200911218.gps");
    SimCorvaleQ& sim = StartSim();
    sim.AddFile("OEMV1218.PDC", ReadAll(source));
    Model(4, kWord9600);  // HalvorK Series: dumped as FILETRANSFER
    auto file = Child("OEMV1218.PDC");
    ASSERT_TRUE(file);
    const auto local = Local("oemv1218.pdc");
    ASSERT_EQ(file->CopyTo(com::Bstr::Copy(local.u16string()).Get()), S_OK);
    const auto read = Epochs(local);
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(read, Epochs(source));
}

}  // namespace
}  // namespace nerabell::corvaleq::testing
