/*
 * Takes one link of a simulated infrared backend through its life: open, a write larger than the
 * buffer, replies, a purge and the peer's close. The backend is set before IrdaLibInit and cleared
 * after IrdaLibTerm.
 */
#include "platform/transport/irdatransport.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/irda/testing/simbackend.h"

namespace {

using namespace std::chrono_literals;
using transport::Io;

TEST(IrdaTransportTest, TheWaitsRunOverAnInfraredLinkUntilThePeerCloses) {
    auto sim = std::make_shared<irda::testing::SimBackend>();
    sim->AddDevice({{7, 0, 0, 0}, "Receiver", {"GPS RECEIVER"}});
    irda::SetIrdaBackend(sim);
    ASSERT_EQ(irda::IrdaLibInit(), irda::kIrdaOk);
    irda::IrdaDeviceRecord record;
    record.address[0] = 7;
    std::strcpy(record.serviceName, "GPS RECEIVER");
    record.readTimeout = 3000;
    irda::IrdaHandle link = nullptr;
    ASSERT_EQ(irda::IrdaPortOpen(&link, record), irda::kIrdaOk);
    auto peer = sim->Peer(0);

    transport::IrdaTransport t(link);
    transport::WaitContext waits;
    size_t done = 0;
    std::string big(6000, 'b');  // more than the link's buffer holds at once
    ASSERT_EQ(transport::Write(t, waits, big.data(), big.size(), &done, waits.After(10s)), Io::Ok);
    EXPECT_EQ(done, big.size());
    EXPECT_EQ(transport::Drain(t, waits, waits.After(10s)), Io::Ok);
    EXPECT_EQ(peer->Take(big.size()), big);

    peer->Send("reply");
    char buffer[16] = {};
    ASSERT_EQ(transport::Read(t, waits, buffer, sizeof buffer, &done, waits.After(10s)), Io::Ok);
    std::string got(buffer, done);
    // Read returns with the first bytes it gets, so "reply" may come in pieces, say "re" and then
    // "ply". The loop appends them until five are there or a Read does not end in Ok.
    while (got.size() < 5 && transport::Read(t, waits, buffer, sizeof buffer, &done, waits.After(10s)) == Io::Ok)
        got.append(buffer, done);
    EXPECT_EQ(got, "reply");
    EXPECT_EQ(t.InputCount(), 0);

    // A purge drops what came, but not the reply that comes after it into
    // the receive already under way.
    peer->Send("stale");
    // The purge has to meet all five bytes: one that arrived after it would turn up in front of
    // "next" below.
    while (t.InputCount() < 5)
        ASSERT_EQ(transport::Await(t, waits, transport::Direction::In, waits.After(10s)), Io::Ok);
    peer->AwaitBlockedReceive();
    t.PurgeInput();
    EXPECT_EQ(t.InputCount(), 0);
    peer->Send("next");
    got.clear();
    while (got.size() < 4 && transport::Read(t, waits, buffer, sizeof buffer, &done, waits.After(10s)) == Io::Ok)
        got.append(buffer, done);
    EXPECT_EQ(got, "next");

    peer->Close();
    EXPECT_EQ(transport::Read(t, waits, buffer, sizeof buffer, &done, waits.After(10s)), Io::Failed);
    EXPECT_EQ(t.InputCount(), -1);
    // The transport does not own the link, so the test closes it, which still succeeds after the
    // peer has gone.
    EXPECT_EQ(irda::IrdaPortClose(link), irda::kIrdaOk);
    irda::IrdaLibTerm();
    irda::SetIrdaBackend(nullptr);
}

}  // namespace
