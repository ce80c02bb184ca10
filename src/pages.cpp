// Placeholder until the title pages are built.
#include "draw.h"

void ShowTitle() {}
void ShowSharewarePage() {}
void ShowInformationPage() {}
