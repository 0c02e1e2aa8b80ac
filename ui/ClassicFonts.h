#pragma once
// The two classic fonts of the windows: "System" (the main window) and "MS Sans Serif" at
// 8 points (the About and log windows, menus and message boxes). Debian's fonts-wine ships
// free look-alikes of both, outside fontconfig's folders; without them a plain sans serif
// of about the same width stands in.
#include <QFont>

namespace zonbel::ui {

// Loads the look-alikes once; later calls do nothing. Needs the QApplication.
void LoadClassicFonts();
// Whether the look-alikes were found, so the windows measure as they were designed.
bool HaveClassicFonts();

// "System": always bold, a character height of 13 pixels in a 16-pixel cell.
QFont SystemFont();
// "MS Sans Serif" 8 points: a character height of 11 pixels in a 13-pixel cell.
QFont SansSerifFont();

}  // namespace zonbel::ui
