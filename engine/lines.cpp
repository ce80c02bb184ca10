// The lines of four as the engine's public face gives them, on whole Bitboards.
#include "engine/lines.h"

#include "engine/engine.h"

Bitboard WinningCells(Bitboard own, Bitboard mask) {
    const BoardWords w = Split(own);
    const BoardWords down = LineWins<-1>(w), across = LineWins<0>(w), up = LineWins<1>(w);
    // Vertical: three below the cell.
    const uint64_t even =
        ((w.even << 1) & (w.even << 2) & (w.even << 3)) | down.even | across.even | up.even;
    const uint64_t odd =
        ((w.odd << 1) & (w.odd << 2) & (w.odd << 3)) | down.odd | across.odd | up.odd;
    return Join({even, odd}) & kBoard & ~mask;
}

Bitboard WinningCellsAfter(Bitboard winsBefore, Bitboard own, Bitboard mask, int cell) {
    const BoardWords o = Split(own), m = Split(mask);
    return Join((Split(winsBefore) & ~m) | NewWinsOf(o, m ^ o, cell));
}

Bitboard ThreatMakerCells(Bitboard own, Bitboard other) {
    return Join(ThreatMakerCells(Split(own), Split(other)));
}
