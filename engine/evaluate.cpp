// The evaluation of a position for the side to move: both sides' threat points, the centre and
// the zugzwang verdict, as the search's leaves count them.
#include "engine/evaluate.h"

#include "engine/engine.h"
#include "engine/zugzwang.h"

int Evaluate(const Position& position) {
    const int side = position.Side();
    const Bitboard mask = position.Mask();
    const Bitboard me = position.pieces[side];
    const Bitboard opp = position.pieces[side ^ 1];
    const Bitboard myWins = WinningCells(me, mask);
    const Bitboard oppWins = WinningCells(opp, mask);
    int points = ThreatPoints(Split(myWins), Split(oppWins)) -
                 ThreatPoints(Split(oppWins), Split(myWins)) + position.centre[side] -
                 position.centre[side ^ 1];
    if (position.moves >= kZugzwangFrom && (myWins | oppWins)) {
        const int value = ZugzwangValue(position, kZugzwangLeafStates);
        if (value != kZugzwangUnknown) points += value * kZugzwangPoints;
    }
    return points;
}
