#pragma once
// The frame round a top-level window: on X, what the window manager says it put round it
// (_NET_FRAME_EXTENTS), read afresh each time, for Qt learns a frame late and at times keeps
// one it saw before the window was framed; elsewhere the platform's frame as Qt has it.
#include <QMargins>
#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace zonbel::ui {

QMargins WindowFrame(const QWidget& window);

// Runs `changed`, from the event loop, each time the window manager tells a new frame for the
// (native) window, for as long as the returned watch lives. Off X it never runs.
std::unique_ptr<QObject> WatchFrame(const QWidget& window, std::function<void()> changed);

}  // namespace zonbel::ui
