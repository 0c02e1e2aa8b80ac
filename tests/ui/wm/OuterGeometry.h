#pragma once
// Where a window and its frame lie on the screen, as the X server has them: the top-level
// window that holds it (the window manager's frame, or the window itself when unframed).
// Qt's own idea of a frame can be stale, so the tests measure here.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace zonbel::test {

inline QRect OuterGeometry(const QWidget& window) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || !window.internalWinId()) return window.frameGeometry();
  auto owned = [](auto* reply) { return std::unique_ptr<std::remove_pointer_t<decltype(reply)>,
                                                         decltype(&std::free)>(reply, &std::free); };
  auto current = xcb_window_t(window.internalWinId());
  for (;;) {
    auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr));
    if (!tree || tree->parent == tree->root) break;
    current = tree->parent;
  }
  auto geometry =
      owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, current), nullptr));
  if (!geometry) return window.frameGeometry();
  const int border = geometry->border_width;
  return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
               geometry->height + 2 * border);
}

}  // namespace zonbel::test
