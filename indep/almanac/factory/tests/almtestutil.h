#pragma once
// Helpers of the almanac loading tests: load a file through the factory, and
// compare an almanac with a fixture's list of expected slots.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "indep/almanac/almanac/almanac.h"
#include "indep/almanac/factory/fctalm.h"

namespace almtest {

struct Loaded {
    unsigned code = 0;
    std::unique_ptr<VAlmanac> almanac;
};

Loaded Load(const std::filesystem::path& path, unsigned code, int32_t referenceWeek);

// Slots that hold a record, in slot order.
std::string SlotList(const VAlmanac& almanac);

// Checks every slot of the almanac against the fixture's .expected file: the
// same slots are filled, with the listed weeks, times, health and elements.
void ExpectMatchesFixture(const VAlmanac& almanac, const std::filesystem::path& expected);

// True when a and b agree to float precision.
bool NearFloat(double a, double b);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace almtest
