// A position's moves: a piece dropped into a column, the columns' heights, the winner.
#include "engine/engine.h"
#include "engine/lines.h"

bool Position::CanPlay(int column) const {
    return column >= 0 && column < kEngineColumns &&
           (Mask() & (kOne << CellBit(column, kEngineRows - 1))) == 0;
}

int Position::Height(int column) const {
    return Count(Mask() & ColumnCells(column));
}

// Does not test the column: callers check CanPlay first.
void Position::Play(int column) {
    const Bitboard mask = Mask();
    // The added bottom bit carries past the column's pieces to its first empty cell: with two
    // pieces, 011 + 001 = 100.
    const Bitboard cell = (mask + (kOne << CellBit(column, 0))) & ColumnCells(column) & ~mask;
    centre[Side()] += kCentreWeight[column];
    pieces[Side()] |= cell;
    ++moves;
}

// A winning cell counts only if a piece dropped now would land on it.
bool Position::IsWinningMove(int column) const {
    const Bitboard mask = Mask();
    return HasColumn(WinningCells(pieces[Side()], mask) & PlayableCells(mask), column);
}

int Position::Winner() const {
    if (HasFour(pieces[0])) return 0;
    if (HasFour(pieces[1])) return 1;
    return -1;
}

// On false, the moves before the refused letter stay played. A four may end the string, but no
// letter may follow it.
bool Position::PlayMoves(const char* columns) {
    for (const char* p = columns; *p; ++p) {
        const int column = *p - 'A';
        if (!CanPlay(column) || Winner() >= 0) return false;
        Play(column);
    }
    return true;
}

// One addition serves every column; `& kBoard` drops a full column's carry.
Bitboard PlayableCells(Bitboard mask) {
    return (mask + kBottom) & kBoard & ~mask;
}
