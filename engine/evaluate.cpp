// The evaluation of a position for the side to move: both sides' threat points and the centre.
#include "engine/evaluate.h"

#include "engine/engine.h"

int Evaluate(const Position& position) {
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard me = position.pieces[side];
    const Bitboard opp = position.pieces[side ^ 1];
    const Bitboard myWins = WinningCells(me, mask);
    const Bitboard oppWins = WinningCells(opp, mask);
    return ThreatPoints(Split(myWins), Split(oppWins), side) -
           ThreatPoints(Split(oppWins), Split(myWins), side ^ 1) + position.centre[side] -
           position.centre[side ^ 1];
}
