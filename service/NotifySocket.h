#pragma once
// The service manager's notify socket ($NOTIFY_SOCKET: a path, or '@' for an abstract name),
// written without ever waiting: each message is one datagram sent with MSG_DONTWAIT. A
// manager that does not read (its queue full) must not hold the watch, so what cannot go now
// is kept and sent once the socket takes it again (a Writable watch on the loop): a status
// text is replaced by the next one, the other messages (READY, RELOADING, WATCHDOG) keep their
// order, one beat waits at most, and the oldest go first beyond kMostKept.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>
#include <deque>
#include <string>

#include "components/EventLoop.h"

namespace zonbel {

class NotifySocket {
 public:
  static constexpr std::size_t kMostKept = 32;

  // Nothing is sent when `address` is empty or names no socket one can write to.
  NotifySocket(EventLoop& loop, const std::string& address);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  void send(const std::string& message);
  // The messages waiting for the socket to take them.
  std::size_t waiting() const { return kept_.size(); }

 private:
  enum class Sent { Yes, Later, Never };
  bool connect();
  Sent trySend(const std::string& message);
  void keep(const std::string& message);
  void writable();

  EventLoop& loop_;
  sockaddr_un address_{};
  socklen_t addressLength_ = 0;
  int fd_ = -1;
  bool connected_ = false;
  std::deque<std::string> kept_;
  EventLoop::WatchId watch_ = 0;
};

}  // namespace zonbel
