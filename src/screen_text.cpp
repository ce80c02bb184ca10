// Writing the texts of screen tables.
#include "src/screen_text.h"

#include "console/console.h"

// Writes one text of a screen table at its place in its colours.
void WriteScreenText(const ScreenText& item, bool lineEnd) {
    MoveCursor(item.row, item.column);
    SetColors(item.foreground, item.background);
    if (lineEnd) {
        WriteLine(item.text);
    } else {
        WriteText(item.text);
    }
}
