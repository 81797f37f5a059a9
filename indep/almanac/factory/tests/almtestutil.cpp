/*
 * Loads almanacs for the tests and compares them with expected values. Load runs the factory and
 * lets its exceptions through to the test. ExpectMatchesFixture reads one slot per line, checks it
 * as a GLONASS or a GPS record, and then checks that the slots not listed are empty.
 */
#include "indep/almanac/factory/tests/almtestutil.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace almtest {

Loaded Load(const std::filesystem::path& path, unsigned code, int32_t referenceWeek) {
    VAlmanacFactory factory(path.c_str(), code, referenceWeek);
    Loaded out;
    out.code = factory.GetCode();
    out.almanac = factory.CreateAlmanac();
    return out;
}

std::string SlotList(const VAlmanac& almanac) {
    std::string out;
    for (unsigned short n = 1; n <= kAlmanacSlots; ++n)
        if (almanac.IsValid(n))
            out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

bool NearFloat(double a, double b) {
    // The tolerance grows with the expected value b: for 5153.6 it is about 0.001. The small
    // constant keeps a comparison with 0 possible.
    return std::fabs(a - b) <= std::fabs(b) * 2e-7 + 1e-15;
}

void ExpectMatchesFixture(const VAlmanac& almanac, const std::filesystem::path& expected) {
    std::ifstream in(expected);
    // A fatal assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(in) << "missing " << expected;
    std::set<int> listed;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int slot = 0, prn = 0;
        s >> slot >> prn;
        listed.insert(slot);
        SCOPED_TRACE(expected.filename().string() + " slot " + std::to_string(slot));
        ASSERT_TRUE(almanac.IsValid(static_cast<unsigned short>(slot)));
        const VAlmanacStruct& r = *almanac.GetStruct(static_cast<unsigned short>(slot));
        EXPECT_EQ(r.PRN, prn);
        std::string tag;
        s >> tag;
        // The third column is either "G" or the GPS week itself, which is why the week is later
        // taken from tag and not from the stream.
        if (tag == "G") {
            int week, ticks, gloSlot, channel, type, health;
            s >> week >> ticks >> gloSlot >> channel >> type >> health;
            EXPECT_EQ(r.gloReference.GetWeek(), week);
            EXPECT_EQ(r.gloReference.GetTimeOfWeek(), ticks);
            EXPECT_EQ(r.gloSlot, gloSlot);
            // GLONASS numbers follow the 37 before them, so GLONASS slot 1 is number 38.
            EXPECT_EQ(r.gloNumber, gloSlot + 37);
            EXPECT_EQ(r.frequencyChannel, channel);
            EXPECT_EQ(r.satelliteType, type);
            EXPECT_EQ(r.gloHealth, health);
            EXPECT_EQ(almanac.IsHealthy(static_cast<unsigned short>(slot)), health == 0);
            double v[8];
            for (double& x : v)
                s >> x;
            // The order must be that of the fixture's columns, since values are paired by index.
            const double got[] = {r.tLambda, r.lambda, r.deltaI, r.epsilon, r.gloOmega, r.deltaT, r.deltaTDot, r.tau};
            for (int k = 0; k < 8; ++k)
                EXPECT_NEAR(got[k], v[k], std::fabs(v[k]) * 1e-9 + 1e-15) << "GLONASS element " << k;
            // A GLONASS record must leave the GPS reference time at its default; the GPS branch
            // checks the reverse.
            EXPECT_EQ(r.reference, GPSTEMPS());
            EXPECT_FLOAT_EQ(r.i, 0.9424778f);
            continue;
        }
        const int week = std::stoi(tag);
        int ticks, health;
        s >> ticks >> health;
        EXPECT_EQ(r.reference.GetWeek(), week);
        EXPECT_EQ(r.reference.GetTimeOfWeek(), ticks);
        EXPECT_EQ(r.health, health);
        EXPECT_EQ(almanac.IsHealthy(static_cast<unsigned short>(slot)), health == 0);
        double v[9];
        for (double& x : v)
            s >> x;
        const double got[] = {r.e, r.i, r.OmegaDot, r.sqrtA, r.Omega0, r.omega, r.M0, r.af0, r.af1};
        static const char* const names[] = {"e", "i", "OmegaDot", "sqrtA", "Omega0", "omega", "M0", "af0", "af1"};
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(NearFloat(got[k], v[k])) << names[k] << " " << got[k] << " != " << v[k];
        EXPECT_EQ(r.gloNumber, 0);
        EXPECT_EQ(r.gloReference, GPSTEMPS());
    }
    for (unsigned short n = 1; n <= kAlmanacSlots; ++n) {
        // Slots the fixture does not list must hold PRN 0, so a record too many fails the test as
        // well as a missing one.
        if (!listed.count(n)) {
            EXPECT_EQ(almanac.GetStruct(n)->PRN, 0) << "slot " << n << " should be empty";
        }
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are, so that offsets and checksums still fit the bytes.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace almtest
