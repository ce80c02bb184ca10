// Placeholder until the options menu is built.
#include "draw.h"

void ShowOptionsMenu() {}
