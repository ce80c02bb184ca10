// The fixture of the console and game tests: a fresh emulated PC on the headless device, run
// in a temporary working directory (for the data files), with helpers to read the screen,
// the tones and the files back.
//
// Coordinates: (row, column) from 1, as everywhere on the screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/pc.h"
#include "console/screen.h"
#include "headless/headless.h"

class PcTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // How a routine run on the PC came to an end.
    enum class End { Returned, ProgramEnded, ScriptEnded };
    // Runs the routine until it returns, ends the program (exitStatus then holds the status)
    // or waits for the player when the script has nothing left.
    End Run(const std::function<void()>& routine);

    Cell CellAt(int row, int column) const;
    // The CP437 codes of a row, columns from..to.
    std::string Codes(int row, int fromColumn, int toColumn) const;
    // A row's glyphs as UTF-8.
    std::string Text(int row) const;

    std::string FileBytes(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;

    const std::vector<LoggedTone>& Tones() const { return device.Tones(); }

    // Compares the whole screen with tests/golden/NAME.txt: one line of glyphs per row, then
    // one line of attributes (two hex digits a cell) per row. With MORVANTA_UPDATE_GOLDEN=1 in
    // the environment the file is written instead.
    void ExpectScreenMatchesGolden(const std::string& name) const;

    HeadlessDevice device;
    int exitStatus = -1;
    std::filesystem::path directory;

  private:
    std::filesystem::path oldDirectory_;
};

// The whole screen as the golden pictures hold it.
std::string ScreenPicture();
