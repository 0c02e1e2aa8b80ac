#pragma once
// The program's own pictures, drawn in code in the sixteen classic colours.
#include <QImage>

namespace zonbel::ui {

// The program's icon, 32 x 32: a plug on a cable; its lower-left colour is transparent.
QImage PlugIcon();
// The OK buttons' picture, 36 x 18: a green check mark and its greyed twin.
QImage CheckPicture();
// The Abort Countdown button's picture, 32 x 16: a red prohibition sign over a black
// exclamation mark, and its greyed twin.
QImage AbortPicture();
// The About window's picture, 32 x 32: a city skyline at night in a red frame.
QImage SkylinePicture();

}  // namespace zonbel::ui
