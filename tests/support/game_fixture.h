// The fixture of the game tests: the PcTest machine with the game's record back at its
// program-start values.
#pragma once

#include "src/morvanta.h"
#include "tests/support/pc_fixture.h"

class GameTest : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        ResetRun();
        SetPieceShapes(false);
    }
    void TearDown() override {
        SetPieceShapes(false);
        PcTest::TearDown();
    }
};
