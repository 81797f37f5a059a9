// Writes the time-zone file from the system's time-zone data: one zone per
// standard offset in use today, described by a few of its cities, those
// whose zone serves the most countries first (Tokyo before Chita).
//
// usage: mkzones ZONE1970.TAB OUTPUT

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win/options/timezones.h"

namespace {

// The options page keeps one index past its zones for the user's offset.
constexpr std::size_t kMostZones = 53;
constexpr std::size_t kMostCitiesPerZone = 5;
constexpr std::size_t kRoom = kTimeZoneRecordSize - kTimeZoneNameOffset - 1;

// The zone's offset east of UTC without daylight saving, in seconds: the
// smaller of mid-January's and mid-July's, so that either hemisphere's
// summer is left out.
long StandardOffset(const std::string& zone, int year) {
    setenv("TZ", (":" + zone).c_str(), 1);
    tzset();
    long smallest = 0;
    bool first = true;
    for (int month : {0, 6}) {
        std::tm noon{};
        noon.tm_year = year - 1900;
        noon.tm_mon = month;
        noon.tm_mday = 15;
        noon.tm_hour = 12;
        const std::time_t t = timegm(&noon);
        std::tm local{};
        localtime_r(&t, &local);
        if (first || local.tm_gmtoff < smallest)
            smallest = local.tm_gmtoff;
        first = false;
    }
    return smallest;
}

// "America/Argentina/Buenos_Aires" -> "Buenos Aires".
std::string City(const std::string& zone) {
    std::string city = zone.substr(zone.rfind('/') + 1);
    for (char& c : city)
        if (c == '_')
            c = ' ';
    return city;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mkzones ZONE1970.TAB OUTPUT\n";
        return 2;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        std::cerr << "mkzones: cannot read " << argv[1] << " (install tzdata)\n";
        return 1;
    }
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    gmtime_r(&now, &today);
    // Per offset: (minus the number of countries, city), best first.
    std::map<long, std::set<std::pair<long, std::string>>> cities;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string countries, where, zone;
        if (!std::getline(fields, countries, '\t') || !std::getline(fields, where, '\t') ||
            !std::getline(fields, zone, '\t'))
            continue;
        const long countryCount = 1 + static_cast<long>(std::count(countries.begin(), countries.end(), ','));
        cities[StandardOffset(zone, today.tm_year + 1900)].insert({-countryCount, City(zone)});
    }
    std::vector<std::string> names;
    for (const auto& [offset, set] : cities) {
        std::string description;
        std::size_t count = 0;
        for (const auto& [rank, city] : set) {
            const std::string next = description.empty() ? city : description + ", " + city;
            if (count == kMostCitiesPerZone || ZoneDisplayName(static_cast<int>(offset), next).size() > kRoom)
                break;
            description = next;
            ++count;
        }
        names.push_back(ZoneDisplayName(static_cast<int>(offset), description));
        if (names.size() == kMostZones)
            break;
    }
    if (names.empty() || !WriteTimeZoneFile(argv[2], names)) {
        std::cerr << "mkzones: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
