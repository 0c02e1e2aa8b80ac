#include "service/NotifySocket.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace zonbel {

namespace {

bool IsStatus(const std::string& message) { return message.rfind("STATUS=", 0) == 0; }

}  // namespace

NotifySocket::NotifySocket(EventLoop& loop, const std::string& address) : loop_(loop) {
  // A path, or an abstract name written with '@' for its leading zero byte; no more than
  // sun_path holds (an abstract name has no ending zero).
  if (address.empty() || address.size() >= sizeof address_.sun_path) return;
  if (address[0] != '/' && address[0] != '@') return;
  address_.sun_family = AF_UNIX;
  address.copy(address_.sun_path, address.size());
  if (address[0] == '@') address_.sun_path[0] = '\0';
  addressLength_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size() +
                                          (address[0] == '/' ? 1 : 0));
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

NotifySocket::~NotifySocket() {
  if (watch_ != 0) loop_.removeWatch(watch_);
  if (fd_ >= 0) ::close(fd_);
}

bool NotifySocket::connect() {
  // Connected, the socket is writable only while the manager's queue has room: the watch
  // then wakes exactly when a kept message can go.
  if (!connected_)
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), addressLength_) == 0;
  return connected_;
}

NotifySocket::Sent NotifySocket::trySend(const std::string& message) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!connect()) return errno == EAGAIN ? Sent::Later : Sent::Never;
    if (::send(fd_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0)
      return Sent::Yes;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Sent::Later;
    if (errno == EINTR) continue;
    // The manager made its socket anew (a re-execution): connect to the new one once.
    if (errno != ECONNREFUSED && errno != ENOTCONN) return Sent::Never;
    connected_ = false;
  }
  return Sent::Never;
}

void NotifySocket::send(const std::string& message) {
  if (fd_ < 0) return;
  if (kept_.empty() && trySend(message) != Sent::Later) return;
  keep(message);
  if (watch_ == 0)
    watch_ = loop_.watchDescriptor(
        fd_, EventLoop::Readiness::Writable, [this] { writable(); }, "notify socket");
  else
    loop_.setWatchEnabled(watch_, true);
}

void NotifySocket::keep(const std::string& message) {
  auto same = [&](const std::string& kept) {
    return IsStatus(message) ? IsStatus(kept) : kept == message && message == "WATCHDOG=1";
  };
  // A newer status says all the older one did; a beat waiting says the loop is alive.
  if (IsStatus(message))
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), same), kept_.end());
  else if (std::any_of(kept_.begin(), kept_.end(), same))
    return;
  kept_.push_back(message);
  if (kept_.size() > kMostKept) kept_.pop_front();
}

void NotifySocket::writable() {
  while (!kept_.empty()) {
    Sent sent = trySend(kept_.front());
    if (sent == Sent::Later) return;
    kept_.pop_front();
  }
  loop_.setWatchEnabled(watch_, false);
}

}  // namespace zonbel
