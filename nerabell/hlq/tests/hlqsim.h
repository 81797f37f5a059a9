#pragma once
// Tests against the simulated HLQ receiver: the port mapped to it, a manual
// clock that lets the receiver's silences pass at once, and source files
// the conversion library's HLQ reader takes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "classlib/io/hlq/gethlqfile.h"
#include "classlib/io/hlq/tests/hlqfixture.h"
#include "nerabell/hlq/testing/simhlq.h"
#include "nerabell/objects/devicefileentry.h"
#include "nerabell/objects/cancelflag.h"
#include "nerabell/objects/commbase.h"
#include "nerabell/objects/tests/simport.h"
#include "platform/os/clock.h"
#include "testsupport/realdata.h"

namespace nerabell::hlq::testing {

class HlqSimTest : public simdev::testing::SimPortTest {
protected:
    void TearDown() override {
        if (manual_) {
            os::SetClock(nullptr);
            manual_.reset();
        }
        ClearCancel();
        sim_.reset();
        SimPortTest::TearDown();
    }

    // A receiver at `baud` (on a relay that damages `errorRate` of the bytes
    // when above 0, or keeps to the line's rate with `throttle`); the PC's
    // settings at `configured`.
    SimHlq& StartSim(SimHlq::Kind kind, uint32_t baud, uint32_t configured, double errorRate = 0,
                     bool throttle = false) {
        serial::testing::SimInstrument::Options options;
        options.baud = baud;
        if (errorRate > 0 || throttle) {
            options.relay = true;
            options.relayOptions.errorRate = errorRate;
            options.relayOptions.throttle = throttle;
        }
        sim_ = std::make_unique<SimHlq>(kind, options);
        MapPort(sim_->PortPath());
        settings_.port = kCom;
        settings_.baud = configured;
        return *sim_;
    }

    // Time passes only when the protocol waits, and then at once.
    os::ManualClock& UseManualClock() {
        manual_ = std::make_unique<os::ManualClock>();
        manual_->SetSettle([this] {
            if (sim_)
                sim_->WaitQuiet();
        });
        os::SetClock(manual_.get());
        return *manual_;
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Lists and downloads the first file `runs` times over a damaged line,
    // each time through a fresh protocol object from `make`: every copy
    // reported whole must equal `expected`. Returns the whole copies.
    template <class Make>
    int DamagedRuns(int runs, Make make, const std::string& expected) {
        int whole = 0;
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<CommBase> comm = make();
            EXPECT_TRUE(comm->OpenPort());
            DeviceFileEntry* list = nullptr;
            if (!comm->GetDirectory(&list) || !list) {
                FreeDeviceFileList(list);
                EXPECT_FALSE(comm->ErrorText().empty());
                continue;
            }
            DeviceFileEntry entry = *list;
            FreeDeviceFileList(list);
            const std::string path = Path("damaged" + std::to_string(i));
            SetEntryText(entry.localPath, path.c_str());
            if (comm->ReceiveFile(&entry)) {
                ++whole;
                EXPECT_EQ(Read(path), expected) << "a file reported whole differs";
            } else {
                EXPECT_FALSE(comm->ErrorText().empty());
            }
        }
        return whole;
    }

    testsupport::TempDir dir_;
    SerialSettings settings_;
    std::unique_ptr<SimHlq> sim_;
    std::unique_ptr<os::ManualClock> manual_;
};

// A session file of the host-mode layout with `epochs` observation records,
// cut into what the receiver holds.
struct HostSession {
    std::string file;    // what the download must write
    std::string header;  // 80 bytes, its word count set and checksum kept
    std::string iono, memory, words;
};

inline HostSession MakeHostSession(int epochs, uint32_t firstMs = 1000) {
    using namespace kestrova::hlqfixture;
    std::vector<Record> records;
    for (int i = 0; i < epochs; ++i)
        records.push_back({9, PackedBlock(Epoch(4, firstMs + 1000u * static_cast<uint32_t>(i)), 1)});
    Bytes b = halvorD(907, records);
    if (b.size() % 2)
        b.push_back(0);  // the receiver holds whole words
    const uint32_t words = static_cast<uint32_t>((b.size() - 2398) / 2);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = static_cast<unsigned char>(words >> (8 * (3 - i)));
    unsigned sum = 0;
    for (int i = 0; i < 39; ++i)
        sum += static_cast<unsigned>(b[2 * i] << 8 | b[2 * i + 1]);
    putBE16(b, 78, sum & 0xFFFF);
    HostSession s;
    s.file.assign(b.begin(), b.end());
    s.header = s.file.substr(0, 80);
    s.iono = s.file.substr(80, 76);
    s.memory = s.file.substr(156, 2242);
    s.words = s.file.substr(2398);
    return s;
}

// A session of the composite layout with `epochs` observation records, cut
// into the receiver files of one series.
struct SeriesSession {
    std::string file;  // what the download must write
    std::string y, iono, almanac, e, v;
};

inline SeriesSession MakeSeriesSession(int epochs, uint32_t firstMs = 1000) {
    using namespace kestrova::hlqfixture;
    HLQ h;
    for (int i = 0; i < epochs; ++i)
        h.blocks.push_back(PackedBlock(Epoch(5, firstMs + 1000u * static_cast<uint32_t>(i)), 2));
    h.ephemerides = {hlqEphemeris(7, Ephemeris())};
    const Bytes b = hlqFile(h);
    SeriesSession s;
    s.file.assign(b.begin(), b.end());
    s.y = s.file.substr(8, 102);
    s.iono = s.file.substr(110, 76);
    s.almanac = s.file.substr(186, 2240);
    const size_t area = static_cast<uint8_t>(s.file[2426]) | static_cast<size_t>(static_cast<uint8_t>(s.file[2427])) << 8;
    s.e = s.file.substr(2430, area);
    s.v = s.file.substr(2430 + area);
    return s;
}

// The epoch times the conversion library reads from an HLQ file.
inline std::vector<kestrova::NGPSTime> EpochTimes(const std::string& path) {
    std::unique_ptr<kestrova::NReceiver> r(kestrova::GetHLQReceiver(NCString(path.c_str())));
    std::vector<kestrova::NGPSTime> times;
    kestrova::NReceiverEpoch e;
    for (int m = kestrova::kReadFirst; r->ReadEpoch(m, e); m = kestrova::kReadNext)
        times.push_back(e.time);
    return times;
}

}  // namespace nerabell::hlq::testing
