// The serial port component: ComNumber, Open and its failures, and a far end that vanishes.
#include <gtest/gtest.h>

#include "components/Errors.h"
#include "tests/comm/ModemRig.h"

namespace zonbel::test {
namespace {

using namespace std::chrono_literals;

using Texts = std::vector<std::string>;

TEST(ComPort, PortZeroIsRefusedWithoutTouchingTheLine) {
  ModemRig rig;
  rig.port.setComNumber(0);
  EXPECT_EQ(OpenFailureOf(rig.port), "The ComNumber property of the TApdComPort has not been set");
  // The failure has to come before the line is tried, so the count of openings stays at zero.
  EXPECT_EQ(rig.wire.openings(), 0);
  EXPECT_FALSE(rig.port.Open());
}

TEST(ComPort, TheLinesFailureTextIsRaisedAsItIs) {
  for (const char* text : {"ie_BadId - Specified comport doesn't exist",
                           "ie_Open - device already open", "Input/output error"}) {
    // A fresh rig for each text keeps one failed opening from affecting the next.
    ModemRig rig;
    rig.wire.failOpenWith(text);
    EXPECT_EQ(OpenFailureOf(rig.port), text);
    EXPECT_FALSE(rig.port.Open());
  }
}

TEST(ComPort, OpeningAnOpenPortOrClosingAClosedOneDoesNothing) {
  ModemRig rig;
  rig.port.setComNumber(9);
  rig.port.setOpen(true);
  // Changing the number while the port is open must not move it: the second setOpen(true) is
  // ignored, so openings stays at 1 and the opened number stays 9, not 3.
  rig.port.setComNumber(3);
  rig.port.setOpen(true);
  EXPECT_EQ(rig.wire.openings(), 1);
  EXPECT_EQ(rig.wire.openedComNumber(), 9);
  rig.port.setOpen(false);
  rig.port.setOpen(false);
  EXPECT_EQ(rig.wire.closings(), 1);
  // An explicit close leaves AutoOpen set.
  EXPECT_TRUE(rig.port.AutoOpen());
}

TEST(ComPort, ClosingStopsTheModemLayerFirst) {
  ModemRig rig;
  rig.enter(ModemState::Armed);
  rig.port.setOpen(false);
  EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
  // Stopping from Armed must put no command on the line.
  EXPECT_EQ(rig.sent(), "");
}

TEST(ComPort, InputThatWaitedBeforeTheOpeningIsDiscarded) {
  ModemRig rig;
  rig.enter(ModemState::Armed);
  // The loop is not run here before the close, so this RING belongs to the earlier opening.
  rig.farEndSends("RING");
  rig.port.setOpen(false);
  rig.modem.ModemArmAnswer(99);
  // Gives a leftover RING its chance to be reported; the empty event list then shows that it was
  // dropped.
  rig.loop.runPending();
  EXPECT_EQ(rig.events, Texts{});
}

TEST(ComPort, AFarEndThatVanishesIsShownOnceAndStopsTheModemLayer) {
  for (ModemState state : {ModemState::Armed, ModemState::Dialing}) {
    ModemRig rig;
    rig.enter(state);
    rig.wire.pullPlug("the line was hung up or unplugged");
    rig.farEndSends("RING");
    // A full minute leaves time for a repeated notice or a late RING, either of which would add an
    // entry to the lists compared below.
    rig.loop.runFor(1min);
    EXPECT_EQ(rig.shown, Texts{"Lost the modem on COM2: the line was hung up or unplugged"});
    EXPECT_EQ(rig.modem.State(), ModemState::Stopped);
    EXPECT_FALSE(rig.port.Open());
    EXPECT_EQ(rig.sent(), "");
    EXPECT_EQ(rig.events, Texts{"lost Stopped"});
    // Setup and OK again: the port opens once more and the modem arms.
    rig.modem.ModemArmAnswer(99);
    EXPECT_EQ(rig.modem.State(), ModemState::Armed);
  }
}

}  // namespace
}  // namespace zonbel::test
