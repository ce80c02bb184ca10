// The PC as the game sees it: text screen, keyboard, speaker, mouse driver and data files.
//
// Coordinates: screen positions are (row, column), both counted from 1, row 1 at the top;
// the screen is always 80 columns wide and 25 or 50 rows high.
// Text is code page 437: every byte is a glyph, code 0 included (an empty cell).
// Colours: foreground 0..15, 16..31 for the same colour blinking; background 0..7.
//
// Everything here is a plain procedure over one emulated PC. A platform device (the terminal,
// the window, the browser's page, or the headless device of the tests) is attached to it before
// the game starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Text screen -------------------------------------------------------------------------

// Selects the colour text screen; always followed by SetScreenSize.
void SelectTextScreen();

// Sets the number of rows (25 or 50; columns are always 80). The size already in force changes
// nothing: the screen keeps what was drawn. After a change every cell is blank, black on black,
// and the cursor is at (1, 1).
void SetScreenSize(int16_t columns, int16_t rows);

// Every cell becomes a blank in the current background colour; the cursor goes to (1, 1).
void ClearScreen();

// Moves the cursor. Positions outside the screen are clamped to it.
void MoveCursor(int16_t row, int16_t column);

// The blinking text cursor is no longer shown (it shows only while ReadLine edits a field).
void HideCursor();

// Sets the colours of what is written next: foreground 0..31 (16..31 blinking), background 0..7.
void SetColors(int16_t foreground, int16_t background);

// Writes the text at the cursor in the current colours and leaves the cursor after it. A text
// that runs past column 80 goes on at column 1 of the next row; past the bottom-right cell the
// rest is dropped. The screen never scrolls.
void WriteText(const std::string& text);

// As WriteText, then the cursor goes to column 1 of the next row (it stays on the bottom row
// when it is already there: the screen never scrolls).
void WriteLine(const std::string& text);

// Writes a number. field 0: a blank (or "-" when negative), the digits, one blank. field 2:
// the digits right-aligned in two positions. Then as WriteText, or WriteLine when lineEnd.
void WriteNumber(int number, int16_t field, bool lineEnd);

// ---- Keyboard -------------------------------------------------------------------------------

// Keys wait in a queue of 15, as in the PC's keyboard buffer: a key that finds it full is
// dropped. A burst of dropped keys is answered by one short beep when the keyboard is next read
// (PollKey or ReadLine: that read then first waits for a tone that is sounding to end).

// Never waits: "" when no key is waiting, else one character, or two ("\0" then the PC scan
// code) for a key without a character. Enter is "\r", Backspace "\b", Tab "\t", Esc "\x1b".
// Repeated empty polls with nothing else happening in between sleep until something can happen
// (a key, a mouse event, a blink or a tone), so a polling loop costs nothing while nobody types.
std::string PollKey();

// Reads a line at the cursor, echoed in the current colours, and returns it without the Enter
// (possibly ""). The field is `width` cells wide: typing stops at its end, so the echo can never
// write over what stands beside the field. Backspace deletes the last character. Waits.
void ReadLine(std::string& line, int16_t width);

// Switches Caps Lock on (other shift states untouched): letters typed from now on arrive with
// their case inverted, as on a PC keyboard, so plain letters arrive in upper case.
void SetCapsLockOn();

// ---- Speaker --------------------------------------------------------------------------------

// The PC timer's clock tick: 65536 / 1193182 seconds (about 18.2 ticks a second).
inline constexpr double kSecondsPerTick = 65536.0 / 1193182.0;

// Plays a square wave of `frequency` Hz for `ticks` clock ticks (fractions allowed). When a
// previous tone is still sounding, first waits for it to end, so a series plays back to back;
// then starts the tone and returns while it sounds.
void PlayTone(double frequency, double ticks);

// Waits the given time while the screen and input stay live (the pause of a falling piece).
void WaitMilliseconds(int milliseconds);

// ---- Mouse driver ---------------------------------------------------------------------------

// One call of the mouse driver: AX is the function (0 reset, 1 show, 2 hide, 4 set position,
// 5 press status, 7 horizontal limits, 8 vertical limits), BX, CX, DX its parameters; the
// driver's answer comes back in the same four variables. Positions are in text-mode units,
// eight per cell: the cell at (row r, column c) is x = 8 * (c - 1), y = 8 * (r - 1).
void CallMouseDriver(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);

// ---- Data files -----------------------------------------------------------------------------

enum class FileMode { Read, Write, Update };

// One item of a record: a text (written between double quotes) or a number.
struct DataItem {
    bool isText = false;
    std::string text;
    int number = 0;
    static DataItem Text(std::string t) { return DataItem{true, std::move(t), 0}; }
    static DataItem Number(int n) { return DataItem{false, {}, n}; }
};

// Opens a data file of the current directory; one file is open at a time. For reading: false
// when the file is missing or cannot be read (not a regular file, no permission, an I/O
// error); only its first few kilobytes are read. For writing: the new content is collected and
// only replaces the file on CloseDataFile; false when it cannot be written, and also when the
// file exists but cannot be read, which is then left as it is. For updating: read as for
// reading (a missing file has no items) and written as for writing, with every other run's
// save of the file kept out from the open to the close, so that none comes between the read
// and the write; false where writing would be, and when another run keeps saving it for
// more than a moment (the file is then left as that run leaves it).
bool OpenDataFile(const std::string& name, FileMode mode);

// Reads the next item as text: blanks before it are skipped; a text that begins with a double
// quote runs to the next double quote (the quotes are removed); else it runs to the next comma
// or line end. False when no file is open for reading or the file has no more items.
bool ReadItem(std::string& item);

// Reads the next item as a number: it ends at a comma, a blank or a line end. False past the
// end, and when the item is not a whole number from -32768 to 32767 (the item is consumed).
bool ReadItem(int16_t& number);

// Writes one line: the items separated by commas, texts in double quotes, numbers without
// blanks, then CR LF.
void WriteRecord(const std::vector<DataItem>& items);

// Closes the open file. A file opened for writing is replaced safely here: the content goes to
// a temporary file in the same directory, is flushed to disk and renamed over the old one, so a
// failure never leaves an empty or partial file. False when the write failed (the old file is
// then as it was).
bool CloseDataFile();

// Why the last OpenDataFile or CloseDataFile failed, as a short text for a message ("" after
// one that did not fail, and when a file opened for reading is missing: a missing file is no
// fault).
std::string DataFileError();

// ---- Ending the program ---------------------------------------------------------------------

// Ends the program with the exit status: unwinds to main, which restores the terminal.
[[noreturn]] void EndProgram(int status);

// A line for standard error, printed after the terminal has been restored at exit.
void NoteForExit(const std::string& line);
