// The mouse driver of the emulated PC, in text mode: positions in units of eight per cell
// (the cell at row r, column c is x = 8 * (c - 1), y = 8 * (r - 1)), always on that grid. It
// keeps the position and its limits, the hidden counter, the press counts and positions, the
// pointer's cell and a count of the game's placements of the pointer (Frame::pointerPlacements).
#pragma once

#include <array>
#include <cstdint>

#include "console/device.h"

class MouseDriver {
  public:
    // One driver call (functions 0, 1, 2, 4, 5, 7, 8); `present` says whether a mouse can be
    // read, `rows` is the screen height in force.
    void Call(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx, bool present, int rows);

    // The real mouse, as the device reports it in cells of the emulated screen.
    void Moved(int row, int column);
    void ButtonChanged(MouseButton button, bool pressed, int row, int column);

    // The power-on state: as after a reset on a 25-row screen.
    void Reset(int rows);

    // The pointer is shown when the hidden counter is back at 0.
    bool PointerShown() const { return hidden_ == 0; }
    int PointerRow() const { return y_ / 8 + 1; }
    int PointerColumn() const { return x_ / 8 + 1; }
    // The times the game has put the pointer somewhere (Frame::pointerPlacements).
    uint32_t Placements() const { return placements_; }

  private:
    struct Button {
        int16_t presses = 0;
        int16_t x = 0, y = 0;  // the latest press
        bool down = false;
    };
    void MoveTo(int x, int y);
    void Confine();
    void PressStatus(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

    int hidden_ = -1;
    int x_ = 0, y_ = 0;
    int xMin_ = 0, xMax_ = 632, yMin_ = 0, yMax_ = 192;
    std::array<Button, 3> buttons_{};
    uint32_t placements_ = 0;
};
