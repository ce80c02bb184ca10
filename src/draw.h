// The screens: boxes, the board screen, the title and information pages, the options menu and
// SOUND.DAT, the mouse offer and the closing screen.
//
// Coordinates: (row, column), both from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>

void DrawBox(int16_t top, int16_t left, int16_t width, int16_t height, int16_t frameFg,
             int16_t frameBg, int16_t shadowFg, int16_t shadowBg, int16_t lineStyle,
             int16_t shadowOn, int16_t shade);
void ClearSidePanel();
void ClearTurnLine();

void DrawBoard();
void DrawSidePanel();

void ShowTitle();
void ShowSharewarePage();
void ShowInformationPage();

void ShowOptionsMenu();

void OfferMouse();
[[noreturn]] void QuitProgram();

// The computer picture of the title and closing screens with its five message lines.
void DrawComputerPicture(const std::array<std::string, 5>& message);
// The space-bar prompt on a row: the label, the 850 Hz tone when `tone` (and the sound is on),
// then the wait for any key or a press on the label.
void SpaceBarPrompt(int16_t row, bool tone);

// Writes SOUND.DAT (sound setting, switch count) safely; when it cannot be saved, notes the
// file once for the exit message and returns false.
bool SaveSoundSetting(int16_t soundOff, int16_t toggleCount);
// A new run: the next failure to save SOUND.DAT is noted again (tests run many in one process).
void ForgetSoundSettingNote();
// Sets soundOff and soundToggleCount from SOUND.DAT (sound on, never switched, when it is
// missing or short), or to a switch made this run that the file could not keep.
void ReadSoundSetting();
// A new run: the sound setting is read from SOUND.DAT again (tests run many in one process).
void ForgetUnsavedSoundSetting();
