/*
 * Runs TransmissionEngine's send, download and clear against the simulated receiver and checks
 * what the user would see. Boxes collects the messages, while View records the caption, the
 * progress texts and the busy flag. The configuration model is global state, so the tests that run
 * the engine set it through Model, which puts the old value back. Several operations run on one
 * engine and port in turn, which works only if each one closes its link.
 */
#include "halvork/link/transmission.h"

#include <gtest/gtest.h>

#include "halvork/core/model.h"
#include "halvork/link/tests/groups.h"
#include "halvork/link/tests/linkfixture.h"

namespace halvork {
namespace {

using testing::Boxes;
using testing::SimLink;

// The progress window: what it showed, and the cursor.
struct View final : TransmissionView {
    void SetCaption(const std::string& c) override { caption = c; }
    void SetInfoText(const std::string& t) override {
        texts.push_back(t);
        if (onText)
            onText();
    }
    void SetBusy(bool b) override { busy = b; }
    // Starts as a title that the engine itself never sets, so finding it unchanged proves that no
    // operation got under way.
    std::string caption = "Sending Configuration";
    std::vector<std::string> texts;
    bool busy = false;
    std::function<void()> onText;
};

struct Model {
    // The old model is read in the initialiser, before the body replaces it; the destructor needs
    // that value.
    explicit Model(uint8_t m) : previous(GetConfigurationModel()) { SetConfigurationModel(m); }
    ~Model() { SetConfigurationModel(previous); }
    uint8_t previous;
};

// A group with `n` counted logs of the given type.
ISGroup WithLogs(uint8_t type, int fileLogs, int portLogs) {
    ISGroup g;
    g.SetName(u"Many");
    g.GroupType = type;
    g.File.Enabled = true;
    // Both port lists are filled whatever the type, so that a count shows which one was taken:
    // with 3 file logs and 4 per port list, a base or a rover must give 7 and not 11, and a
    // file-only group 3.
    g.File.Logs.assign(static_cast<size_t>(fileLogs), Log{10, kOnTime, kLogFile, 1});
    g.CorrectionPorts[0].Logs.assign(static_cast<size_t>(portLogs), Log{13, kOnTime, kLogCom1, 1});
    g.RoverPorts[1].Logs.assign(static_cast<size_t>(portLogs), Log{27, kOnTime, kLogCom2, 1});
    return g;
}

TEST(HalvorkTransmission, TheLogCountIsCheckedBeforeAnyPortIsOpened) {
    EXPECT_EQ(CountedLogs(WithLogs(kGroupFileOnly, 3, 4)), 3);
    EXPECT_EQ(CountedLogs(WithLogs(kGroupRtkBase, 3, 4)), 7);
    EXPECT_EQ(CountedLogs(WithLogs(kGroupRtkRover, 3, 4)), 7);

    Model model(0);
    Boxes boxes;
    SimLink link(9600);
    View view;
    TransmissionEngine engine(view, link.waits);
    const uint8_t none[6] = {};
    // One file log and 20 port logs make 21, one over the limit. The refusal comes before the
    // search, so caption, texts and the receiver's input all stay untouched.
    EXPECT_FALSE(engine.SendConfiguration(1, link.Port(), none, WithLogs(kGroupRtkBase, 1, 20)));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"The selected configuration contains too many logs. "
                                                    "Configurations support a maximum of 20 logs. The "
                                                    "configuration will not be sent."});
    EXPECT_EQ(boxes.styles[0], os::MB_ICONERROR);
    EXPECT_EQ(view.caption, "Sending Configuration");
    EXPECT_TRUE(view.texts.empty());
    EXPECT_TRUE(link.sim->Heard().empty());

    boxes.shown.clear();
    // Exactly 20 logs are still accepted.
    EXPECT_TRUE(engine.SendConfiguration(1, link.Port(), none, WithLogs(kGroupRtkBase, 0, 20)));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(view.caption, "Send Configuration");
    EXPECT_EQ(view.texts, (std::vector<std::string>{"Searching for receiver.  Please wait...",
                                                    "Sending POWERUP configuration to the receiver..."}));
    EXPECT_FALSE(view.busy);
}

// The versions pick the capability under test: product 1.0 lacks RTCMV3, product 1.5 has it, and
// card 3.2 adds GLONASS corrections. The format counts even when the base is switched off or it is
// written in small letters. When both capabilities are missing, the RTCMV3 check comes first and
// ends the send, so a single message appears.
TEST(HalvorkTransmission, FirmwareLimitsRefuseOrTrimTheConfiguration) {
    struct Case {
        const char* what;
        simrx::SimVersion version;
        void (*change)(ISGroup&);
        std::vector<std::string> boxes;
        bool sent;
    } cases[] = {
        {"RTCMV3 in the base format, the base switched off", {true, true, "L1A", "1.0", "HalvorK RX", "1.0"},
         [](ISGroup& g) {
             g.RtkBase.Enabled = false;
             g.RtkBase.Format = u"RTCMV3";
         },
         {"The connected receiver does not support RTCMV3. The configuration will not be sent."}, false},
        {"rtcmv3 in small letters on a receiving port", {true, true, "L1A", "1.0", "HalvorK RX", "1.0"},
         [](ISGroup& g) {
             g.CorrectionPorts[4].CorrType = 1;
             g.CorrectionPorts[4].TraFormat = u"rtcmv3";
         },
         {"The connected receiver does not support RTCMV3. The configuration will not be sent."}, false},
        {"both missing: only the RTCMV3 message", {true, true, "L1A", "1.0", "HalvorK RX", "1.0"},
         [](ISGroup& g) {
             g.CorrectionPorts[0].CorrType = 2;
             g.CorrectionPorts[0].TraFormat = u"RTCMV3";
             g.CorrectionPorts[0].TraGLOCorr = true;
         },
         {"The connected receiver does not support RTCMV3. The configuration will not be sent."}, false},
        {"GLONASS corrections", {true, true, "L1A", "1.0", "HalvorK RX", "1.5"},
         [](ISGroup& g) {
             g.CorrectionPorts[1].CorrType = 2;
             g.CorrectionPorts[1].TraGLOCorr = true;
         },
         {"The connected receiver does not support GLONASS corrections. The configuration will not be sent."},
         false},
        {"RTCMV3 and GLONASS corrections supported", {true, true, "L1A", "3.2", "HalvorK RX", "1.5"},
         [](ISGroup& g) {
             g.CorrectionPorts[1].CorrType = 2;
             g.CorrectionPorts[1].TraFormat = u"RTCMV3";
             g.CorrectionPorts[1].TraGLOCorr = true;
         },
         {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model model(0);
        Boxes boxes;
        SimLink link(9600);
        link.sim->SetVersion(c.version);
        View view;
        TransmissionEngine engine(view, link.waits);
        ISGroup g;
        g.SetName(u"G");
        // Keeps the GLONASS data warning away; these receivers have no GLONASS, and the extra box
        // would upset the comparison.
        g.File.Glonass = false;
        c.change(g);
        const uint8_t none[6] = {};
        EXPECT_EQ(engine.SendConfiguration(1, link.Port(), none, g), c.sent);
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_FALSE(view.busy);
    }
}

TEST(HalvorkTransmission, GlonassLogsAreLeftOutForAReceiverWithoutGlonass) {
    Model model(0);
    Boxes boxes;
    // The only send over Bluetooth here: kind 0 with an empty port name, reached through the
    // simulated backend.
    SimLink link(9600, true);
    link.sim->SetVersion({true, true, "L1A", "1.0", "HalvorK RX", "1.5"});
    View view;
    TransmissionEngine engine(view, link.waits);
    ISGroup g;
    g.SetName(u"Glo");
    g.File.Enabled = true;
    g.File.Glonass = true;
    g.File.Logs = {Log{6, kOnChanged, kLogFile}, Log{10, kOnTime, kLogFile, 1}, Log{7, kOnChanged, kLogFile},
                   Log{8, kOnChanged, kLogFile}, Log{9, kOnChanged, kLogFile}};
    // The engine trims a copy, so the caller's group must come back with all five logs still in
    // it.
    const ISGroup kept = g;
    ASSERT_TRUE(engine.SendConfiguration(0, "", testing::kAddress, g));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"The connected receiver does not support GLONASS. GLONASS data "
                                                    "will not be included in the receiver's configuration."});
    EXPECT_EQ(boxes.styles[0], os::MB_ICONWARNING);
    EXPECT_EQ(g, kept);
    const std::vector<simrx::SimGroup> groups = link.sim->Groups();
    ASSERT_EQ(groups.size(), 1u);
    // Five logs went in; only the two without GLONASS data may reach the receiver, in their old
    // order.
    ASSERT_EQ(groups[0].logs.size(), 2u);
    EXPECT_EQ(groups[0].logs[0].name, "RANGECMPB");
    EXPECT_EQ(groups[0].logs[1].name, "IONUTCB");
}

// Only model 1 stands for the DX. The row with 255 shows that any other value is treated as an
// R/RX configuration, and the last row that the receiver's name is matched ignoring case.
TEST(HalvorkTransmission, TheModelMustSuitTheConfigurationType) {
    const std::string mismatch = "The configuration type does not suit the receiver type! The configuration is for ";
    struct Case {
        uint8_t model;
        const char* receiver;
        std::string box;
    } cases[] = {
        {1, "HalvorK RX", mismatch + "HalvorE DX receivers, but the attached receiver is a HalvorK R/RX."},
        {0, "HalvorE DX", mismatch + "HalvorK R/RX receivers, but the attached receiver is a HalvorE DX."},
        {255, "HalvorE DX", mismatch + "HalvorK R/RX receivers, but the attached receiver is a HalvorE DX."},
        {1, "halvore dx", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receiver);
        Model model(c.model);
        Boxes boxes;
        SimLink link(9600);
        link.sim->SetVersion({true, true, "L1A", "1.0", c.receiver, "2.0"});
        // Without a POWERUP group the matching row would have nothing to download and the clearing
        // below nothing to delete, and both would fail for the wrong reason.
        simrx::SimGroup powerup;
        powerup.name = "POWERUP";
        link.sim->AddGroup(powerup);
        View view;
        std::vector<std::string> textsAtBox;
        TransmissionEngine engine(view, link.waits);
        ISGroup g;
        EXPECT_EQ(engine.DownloadConfigurationSerial(link.Port(), &g), c.box.empty());
        if (!c.box.empty()) {
            EXPECT_EQ(boxes.shown, std::vector<std::string>{c.box});
            // The download text is set before the models are compared, so it is already showing
            // when the box appears.
            EXPECT_EQ(view.texts.back(), "Downloading configuration from the receiver...");
        }
        EXPECT_EQ(view.caption, "Download Configuration");
        // Clearing asks nothing of the model.
        boxes.shown.clear();
        const uint8_t none[6] = {};
        EXPECT_TRUE(engine.ClearConfiguration(1, link.Port(), none));
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(view.caption, "Clear Configuration");
    }
}

TEST(HalvorkTransmission, FailuresAreShownAndLeaveThePortFreeForTheNextOperation) {
    Model model(0);
    Boxes boxes;
    SimLink bluetooth(0, true);  // the simulated backend, which knows no other device
    // Declared second, so its clock is the one installed during the test. It is also destroyed
    // first, which puts the clocks back in the right order.
    SimLink link(9600);
    View view;
    TransmissionEngine engine(view, link.waits);
    const uint8_t none[6] = {};
    const std::string notFound = "Unable to find a receiver on the specified port.";
    ISGroup g;
    EXPECT_FALSE(engine.DownloadConfigurationSerial("/dev/no-such-halvork-port", &g));
    EXPECT_FALSE(engine.ClearConfiguration(1, "/dev/no-such-halvork-port", none));
    const uint8_t unknown[6] = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(engine.DownloadConfigurationBluetooth(unknown, &g));
    // Three failures give four boxes: one for each serial attempt and two for Bluetooth, where the
    // connection shows its own message before the engine's.
    ASSERT_EQ(boxes.shown.size(), 4u);
    EXPECT_EQ(boxes.shown[0], notFound);
    EXPECT_EQ(boxes.shown[1], notFound);
    EXPECT_EQ(boxes.shown[3], notFound);  // after the port's own connection message
    EXPECT_FALSE(view.busy);

    // No POWERUP group on the receiver: no download, no clearing.
    boxes.shown.clear();
    EXPECT_FALSE(engine.DownloadConfigurationSerial(link.Port(), &g));
    EXPECT_FALSE(engine.ClearConfiguration(1, link.Port(), none));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0], "The configuration could not be downloaded!");
    // rfind from position 0 tests for a prefix, because the message goes on with advice to the
    // user.
    EXPECT_EQ(boxes.shown[1].rfind("The configuration could not be deleted", 0), 0u);

    // A text the receiver cannot take is named, and nothing goes out.
    boxes.shown.clear();
    ISGroup bad = testing::BaseGroup();
    bad.File.AntSN = u"\"";
    EXPECT_FALSE(engine.SendConfiguration(1, link.Port(), none, bad));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The message has to name the kind of text at fault, not just say that sending failed.
    EXPECT_NE(boxes.shown[0].find("double quote"), std::string::npos);

    // The port was closed each time: the next operation opens it again and works.
    boxes.shown.clear();
    // The order matters: the send creates the POWERUP group that the clearing then deletes. On the
    // empty receiver above the same clearing failed.
    EXPECT_TRUE(engine.SendConfiguration(1, link.Port(), none, testing::BaseGroup()));
    EXPECT_TRUE(engine.ClearConfiguration(1, link.Port(), none));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(view.busy);
}

}  // namespace
}  // namespace halvork
