// Placeholder until the top ten is built.
#include "game.h"

TopTenTable ReadTopTen() {
    return {};
}
bool WriteTopTen(const TopTenTable&) {
    return true;
}
int TopTenSlot(const TopTenTable&, int16_t) {
    return 0;
}
void ShowTopTen(int16_t) {}
