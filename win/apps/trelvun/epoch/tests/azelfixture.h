/*
 * Parses rows of seconds-of-week values into parameters and a shared epoch list, so that a test
 * can walk them with an iterator without running the computation. The span row must come before
 * the satellite rows, since it supplies the week for their times. Rows of one epoch must stand
 * together, because a new epoch starts whenever the time differs from that of the last one. The
 * expected texts come from the same folder and are read in binary mode, which keeps their line
 * ends for an exact comparison.
 */
#pragma once
// The small epoch set of testdata/azel (made by make_azel_golden.py): its
// span, mask and epochs, read into what the computation would have made.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport/realdata.h"
#include "win/apps/trelvun/epoch/epochiter.h"
#include "win/apps/trelvun/epoch/skyparams.h"

namespace azelfixture {

struct Fixture {
    VSkyvaneParameters parameters;
    std::shared_ptr<VEpochList> epochs = std::make_shared<VEpochList>();
};

inline std::filesystem::path dir() { return testsupport::testdataRoot() / "azel"; }

inline std::string readText(const std::string& name) {
    std::ifstream in(dir() / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline Fixture load() {
    Fixture f;
    // A file that can't be opened raises no error here: the loop doesn't run and the epoch list
    // stays empty.
    std::ifstream in(dir() / "fixture.txt");
    std::string line;
    int week = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (line.rfind("span", 0) == 0) {
            std::string tag;
            int32_t begin = 0, end = 0, interval = 0, mask = 0;
            fields >> tag >> week >> begin >> end >> interval >> mask;
            // Seconds become ticks of 10 ms, so 36018 s is stored as 3601800.
            f.parameters.begin = GPSTEMPS(static_cast<int16_t>(week), begin * 100);
            f.parameters.end = GPSTEMPS(static_cast<int16_t>(week), end * 100);
            f.parameters.interval = static_cast<uint16_t>(interval);
            f.parameters.elevationMask = static_cast<uint16_t>(mask);
            for (uint8_t slot = 1; slot <= 61; ++slot) f.parameters.satellites.Add(slot);
            continue;
        }
        int32_t tow = 0;
        int slot = 0, obstructed = 0;
        double azimuth = 0, elevation = 0;
        fields >> tow >> slot >> azimuth >> elevation >> obstructed;
        const GPSTEMPS t(static_cast<int16_t>(week), tow * 100);
        if (f.epochs->empty() || f.epochs->back()->GetTime() != t) {
            f.epochs->push_back(std::make_unique<VEpoch>());
            f.epochs->back()->SetTime(t);
        }
        f.epochs->back()->Add(VEpochData(azimuth, elevation, 0, 0, 0, static_cast<uint8_t>(slot)));
        if (obstructed) f.epochs->back()->MarkObstructed(static_cast<uint8_t>(slot));
    }
    return f;
}

}  // namespace azelfixture
