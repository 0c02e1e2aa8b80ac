#pragma once
// Whether the windows have a display to go to, asked before Qt tries one (Qt aborts the
// process when it finds none).
#include <string>

namespace zonbel {

// A display named in the environment (DISPLAY, WAYLAND_DISPLAY) or a Qt platform chosen
// (QT_QPA_PLATFORM, e.g. offscreen for tests).
bool DisplayNamed();

// The one-line refusal when there is none.
std::string NoDisplayText();

}  // namespace zonbel
