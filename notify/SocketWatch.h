#pragma once
// What the event program's pipe and the MQTT socket share in watching a descriptor on Qt's
// loop.
#include <QSocketNotifier>
#include <memory>

namespace zonbel {

// Hands a notifier to Qt's loop to delete: it may be inside its own signal now.
inline void Release(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier.release()->deleteLater();
}

}  // namespace zonbel
