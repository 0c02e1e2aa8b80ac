/*
 * Reads a window's frame margins from the X server and watches for their change. Both entry points
 * ask connectionOf whether X serves the window: if so, frameExtents reads the margins from a
 * window property and FrameWatch picks that property's changes out of Qt's incoming X events; if
 * not, the margins come from Qt's own geometry and the watch is an inert object.
 */
#include "ui/WindowFrame.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace zonbel::ui {

namespace {

// The caller owns an xcb reply and must release it with free.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t frameExtentsAtom(xcb_connection_t* connection) {
  static const char kName[] = "_NET_FRAME_EXTENTS";
  // The 1 asks only for an existing atom: if nothing has interned the name, the reply carries
  // XCB_ATOM_NONE. The length leaves out the closing null.
  Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr),
      &std::free);
  return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Left, right, top and bottom, as the window manager put them on the window.
std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window) {
  const xcb_atom_t atom = frameExtentsAtom(connection);
  if (atom == XCB_ATOM_NONE) return std::nullopt;
  Owned<xcb_get_property_reply_t> property(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr),
      &std::free);
  // Four 32-bit values make 16 bytes; an unset property has format 0 and ends here too.
  if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
    return std::nullopt;
  std::uint32_t sides[4];
  std::memcpy(sides, xcb_get_property_value(property.get()), sizeof sides);
  // QMargins takes left, top, right, bottom, so the middle two swap: 1, 2, 30, 4 becomes
  // QMargins(1, 30, 2, 4).
  return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

xcb_connection_t* connectionOf(const QWidget& window) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;  // none off X
  // internalWinId, unlike winId, does not create a native window; it is 0 while there is none.
  return window.internalWinId() ? connection : nullptr;
}

// Sees the X events Qt receives: a change of the frame extents property on the window.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
 public:
  FrameWatch(xcb_window_t window, xcb_atom_t atom, std::function<void()> changed)
      : window_(window), atom_(atom), changed_(std::move(changed)) {
    qGuiApp->installNativeEventFilter(this);
  }
  ~FrameWatch() override { qGuiApp->removeNativeEventFilter(this); }
  FrameWatch(const FrameWatch&) = delete;
  FrameWatch& operator=(const FrameWatch&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; the mask drops it so that they match too.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // With this object as the context, a call still queued when the watch is destroyed is dropped.
    if (notify->window == window_ && notify->atom == atom_)
      QMetaObject::invokeMethod(this, changed_, Qt::QueuedConnection);  // not inside Qt's read
    return false;
  }

 private:
  xcb_window_t window_;
  xcb_atom_t atom_;
  std::function<void()> changed_;
};

QMargins asQtHasIt(const QWidget& window) {
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

QMargins WindowFrame(const QWidget& window) {
  xcb_connection_t* connection = connectionOf(window);
  if (!connection) return asQtHasIt(window);
  // On X a missing property gives zero margins, not Qt's geometry.
  return frameExtents(connection, xcb_window_t(window.internalWinId())).value_or(QMargins());
}

std::unique_ptr<QObject> WatchFrame(const QWidget& window, std::function<void()> changed) {
  xcb_connection_t* connection = connectionOf(window);
  if (!connection) return std::make_unique<QObject>();
  return std::make_unique<FrameWatch>(xcb_window_t(window.internalWinId()),
                                      frameExtentsAtom(connection), std::move(changed));
}

}  // namespace zonbel::ui
