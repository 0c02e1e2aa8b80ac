#pragma once
// The classic look of the whole program: the flat "Windows" style with its own palette, the
// look-alike fonts, 8-point "MS Sans Serif" for menus and message boxes, and the icon.

namespace zonbel::ui {

void InstallClassicLook();

}  // namespace zonbel::ui
