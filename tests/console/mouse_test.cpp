// The mouse driver behind CallMouseDriver, in text mode.
#include <functional>
#include <vector>

#include "console/console.h"
#include "tests/support/pc_fixture.h"

namespace {

// Calls the mouse driver by function number and checks both the registers it answers with and the
// pointer in the current frame. Mouse events are scripted on the device and a poll lets them
// through, so a test resets, scripts, polls and then asks. Frames count cells from 1, the driver
// counts 8 units a cell from 0: x 104 is column 104 / 8 + 1 = 14.
struct Registers {
    int16_t ax, bx, cx, dx;
};

// The driver writes its answers over its arguments, so these by-value copies come back as the
// result.
Registers Driver(int16_t ax, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0) {
    CallMouseDriver(ax, bx, cx, dx);
    return {ax, bx, cx, dx};
}

Registers LeftPress() {
    return Driver(5, 0);
}

}  // namespace

class ConsoleMouse : public PcTest {
  protected:
    // Lets the scripted mouse events reach the driver, as a polling loop would.
    void Poll() {
        // The loop has no way out of its own: Run ends it when the script runs out, so events must
        // be scripted before this call.
        Run([] {
            for (;;) PollKey();
        });
    }
};

TEST_F(ConsoleMouse, ResetAnswersPresentHidesAndForgetsPresses) {
    // Without the reset this click would answer count 1 at x 32, y 32, so the zeros below show it
    // was forgotten.
    device.Click(5, 5);
    Poll();
    Registers r = Driver(0);
    EXPECT_EQ(r.ax, -1);
    EXPECT_EQ(r.bx, 2);
    Registers press = LeftPress();
    EXPECT_EQ(press.bx, 0);
    EXPECT_EQ(press.cx, 0);
    EXPECT_EQ(press.dx, 0);
    EXPECT_FALSE(CurrentFrame().pointerVisible);
}

TEST_F(ConsoleMouse, ShowAndHideNestAsACounter) {
    Driver(0);
    Driver(1);
    EXPECT_TRUE(CurrentFrame().pointerVisible);
    Driver(1);  // never above 0: one hide hides it again
    Driver(2);
    EXPECT_FALSE(CurrentFrame().pointerVisible);
    // The counter is now -2: the next show brings it only to -1, still hidden, and the one after
    // to 0.
    Driver(2);
    Driver(1);
    EXPECT_FALSE(CurrentFrame().pointerVisible);
    Driver(1);
    EXPECT_TRUE(CurrentFrame().pointerVisible);
    EXPECT_EQ(Video().At(CurrentFrame().pointerRow, CurrentFrame().pointerColumn), Cell{})
        << "the pointer is an overlay, never in video memory";
}

TEST_F(ConsoleMouse, SetPositionIsClampedToLimitsAndGrid) {
    struct Case {
        int16_t x, y;
        int row, column;
    };
    // {107, 13} lies inside a cell and rounds down: 107 / 8 = 13 gives column 14, 13 / 8 = 1 gives
    // row 2. The last two cases run off opposite corners.
    const Case cases[] = {
        {104, 96, 13, 14},  {0, 0, 1, 1},       {107, 13, 2, 14},
        {632, 192, 25, 80}, {900, 900, 25, 80}, {-50, -8, 1, 1},
    };
    Driver(0);
    Driver(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        Driver(4, 0, c.x, c.y);
        EXPECT_EQ(CurrentFrame().pointerRow, c.row);
        EXPECT_EQ(CurrentFrame().pointerColumn, c.column);
    }
}

TEST_F(ConsoleMouse, LimitsInEitherOrderConfineThePointerAtOnce) {
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Driver(0);
        // Column 76, row 2 is outside both limits set below, so the limits themselves have to move
        // the pointer.
        Driver(4, 0, 600, 8);
        if (reversed) {
            Driver(7, 0, 176, 32);
            Driver(8, 0, 344, 344);
        } else {
            Driver(7, 0, 32, 176);
            Driver(8, 0, 344, 344);
        }
        // Confined on the 25-row screen, y cannot reach 344: it stops at the bottom row.
        Driver(1);
        EXPECT_EQ(CurrentFrame().pointerColumn, 23);
        EXPECT_EQ(CurrentFrame().pointerRow, 25);
    }
}

TEST_F(ConsoleMouse, AfterSetUpEveryPressLiesOnTheAnswerLine) {
    // Y 344 is row 44, which needs the 50-row screen; with 25 rows y would stop at 192.
    SetScreenSize(80, 50);
    struct Case {
        int row, column;
        int16_t x;
    };
    // Column 80 would be x 632 and stops at 176, column 1 would be 0 and rises to 32, and column
    // 10 keeps its 72.
    const Case cases[] = {{44, 14, 104}, {1, 1, 32}, {50, 80, 176}, {44, 5, 32}, {30, 10, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Driver(0);
        Driver(4, 0, 104, 344);
        Driver(7, 0, 32, 176);
        Driver(8, 0, 344, 344);
        Driver(1);
        device.Click(c.row, c.column);
        Poll();
        Registers r = LeftPress();
        EXPECT_EQ(r.bx, 1);
        EXPECT_EQ(r.cx, c.x);
        EXPECT_EQ(r.dx, 344);
    }
}

TEST_F(ConsoleMouse, PressStatusCountsPerButtonAndKeepsTheLatestPosition) {
    Driver(0);
    // The second left click, row 6, column 9, answers x 64, y 40; neither the right click nor the
    // move after it may change that.
    device.Click(3, 4).Click(6, 9).Click(10, 2, MouseButton::Right).MoveMouse(20, 20);
    Poll();
    Registers left = LeftPress();
    EXPECT_EQ(left.bx, 2);
    EXPECT_EQ(left.cx, 64);
    EXPECT_EQ(left.dx, 40);
    Registers again = LeftPress();  // the count is zeroed, the position kept
    EXPECT_EQ(again.bx, 0);
    EXPECT_EQ(again.cx, 64);
    EXPECT_EQ(again.dx, 40);
    Registers right = Driver(5, 1);
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 8);
    EXPECT_EQ(right.dx, 72);
    EXPECT_EQ(Driver(5, 2).bx, 0);
}

TEST_F(ConsoleMouse, HeldButtonShowsInTheStatusAndCountsOnce) {
    Driver(0);
    device.Press(2, 2).MoveMouse(3, 3);
    Poll();
    Registers r = LeftPress();
    // Bit 0 of ax is the left button, still down because the script never releases it.
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(r.bx, 1);
}

TEST_F(ConsoleMouse, PointerFollowsTheMouseAndPresentsWhenShown) {
    Driver(0);
    Driver(1);
    device.MoveMouse(7, 30);
    Poll();
    EXPECT_TRUE(device.LastFrame().pointerVisible);
    EXPECT_EQ(device.LastFrame().pointerRow, 7);
    EXPECT_EQ(device.LastFrame().pointerColumn, 30);
}

// A device with a pointer of its own brings it along when the game, not the mouse, moves the
// PC's: a reset, a position, limits that move it count; the mouse's moves and limits that
// leave the pointer where it is do not.
TEST_F(ConsoleMouse, PlacementsCountTheGamesMovesOfThePointerOnly) {
    struct Step {
        const char* what;
        std::function<void()> act;
        bool placed;
    };
    // The steps build on each other: the click leaves x at 152, inside 0 to 632, and y at 64,
    // which the limits at 344 then push down.
    const std::vector<Step> steps = {
        {"reset", [] { Driver(0); }, true},
        {"show", [] { Driver(1); }, false},
        {"position", [] { Driver(4, 0, 104, 96); }, true},
        {"the same position again", [] { Driver(4, 0, 104, 96); }, true},
        {"the mouse moved",
         [this] {
             device.MoveMouse(7, 30);
             Poll();
         },
         false},
        {"a click",
         [this] {
             device.Click(9, 20);
             Poll();
         },
         false},
        {"limits around the pointer", [] { Driver(7, 0, 0, 632); }, false},
        {"limits that move it", [] { Driver(8, 0, 344, 344); }, true},
        {"a press status", [] { LeftPress(); }, false},
    };
    uint32_t before = CurrentFrame().pointerPlacements;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const uint32_t now = CurrentFrame().pointerPlacements;
        EXPECT_EQ(now != before, step.placed);
        before = now;
    }
}

TEST_F(ConsoleMouse, ReleaseLeavesAPointerPutBackSinceThePress) {
    Driver(0);
    Driver(1);
    device.Press(7, 40);
    Poll();
    Driver(4, 0, 248, 48);  // the game puts the pointer back to row 7, column 32
    // The mouse itself has not moved since the press, so its old column 40 must not override the
    // game's 32.
    device.Release(7, 40);
    Poll();
    EXPECT_EQ(device.LastFrame().pointerRow, 7);
    EXPECT_EQ(device.LastFrame().pointerColumn, 32);
    Registers r = LeftPress();
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 312);
}

TEST_F(ConsoleMouse, WithoutAMouseNothingHappensAndNoPressIsReported) {
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        // Each pass has one reason for no mouse: first the device lacks one, then it has one but
        // the mouse is disabled.
        device.SetMouseAvailable(disabled);
        SetMouseDisabled(disabled);
        Registers reset = Driver(0);
        EXPECT_EQ(reset.ax, 0);
        Driver(4, 0, 104, 344);
        Driver(1);
        device.Click(5, 5);
        Poll();
        // 77 and 99 go in so that the zeros must come from the driver.
        Registers press = Driver(5, 0, 77, 99);
        EXPECT_EQ(press.bx, 0);
        EXPECT_EQ(press.cx, 0);
        EXPECT_EQ(press.dx, 0);
        EXPECT_FALSE(CurrentFrame().pointerVisible);
    }
}
