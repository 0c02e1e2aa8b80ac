#pragma once
// The menu bar from the form's menu items: captions with their access keys, shortcuts, and
// each choice running its item's OnClick through the dispatch point.
#include <vector>

#include "components/Controls.h"
#include "components/EventLoop.h"

class QMenuBar;

namespace zonbel::ui {

void BuildMenuBar(QMenuBar& bar, const std::vector<MenuItem*>& menus, EventLoop& loop);

}  // namespace zonbel::ui
