#pragma once
// Each control's own properties mirrored onto its widget (caption, text, lines, items, size),
// and the widget's edits and clicks sent back through the dispatch point. Visibility and
// focus are the FocusBridge's.
#include <functional>

#include "components/Controls.h"
#include "components/EventLoop.h"

class QWidget;

namespace zonbel::ui {

struct MirrorServices {
  EventLoop& loop;
  std::function<void()> beep;  // a key a mask field refused
};

// Picks the mirror for the control's kind; throws ProgramError when the widget does not fit.
void MirrorControl(Control& control, QWidget& widget, const MirrorServices& services);

}  // namespace zonbel::ui
