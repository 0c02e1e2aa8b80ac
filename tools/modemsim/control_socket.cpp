/*
 * Serves control clients on a Unix stream socket: the bytes of each client are cut into lines,
 * each line goes to the handler, and its reply is sent back to the same client. The caller owns
 * the loop: it collects descriptors with appendPollFds, runs poll() on them and hands the same
 * entries, in the same order, to handleReady. Entries and clients are matched by position alone,
 * so clients_ must not change between the two calls. The descriptors are non-blocking, so a slow
 * client does not hold up the loop.
 */
#include "control_socket.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace modemsim {
namespace {

std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The closing NUL must fit too, so a path exactly as long as sun_path is refused; where the
    // array has 108 bytes, 107 is the longest path.
    if (path.size() >= sizeof address.sun_path) {
        throw std::runtime_error("control socket path is too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A socket left by a simulator that was killed is taken over; anything else
// of that name is not ours to remove.
void removeStaleSocket(const std::string& path) {
    struct stat info {};
    // lstat() looks at a symlink itself, so a link to a socket is refused as well.
    if (::lstat(path.c_str(), &info) < 0) return;
    if (!S_ISSOCK(info.st_mode)) {
        throw std::runtime_error(path + " exists and is not a socket; not replacing it");
    }
    ::unlink(path.c_str());
}

void makeNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// MSG_NOSIGNAL matters when the client has already hung up: send() then fails, instead of raising
// a SIGPIPE that would by default end the process.
void sendLine(int fd, std::string line) {
    line += '\n';
    // Replies are short; a client that does not read them loses them.
    [[maybe_unused]] const auto sent = ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
}

}  // namespace

ControlServer::ControlServer(std::string path) : path_(std::move(path)) {
    const auto address = addressOf(path_);
    removeStaleSocket(path_);
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw failure("socket");
    makeNonBlocking(listenFd_);
    if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
        ::listen(listenFd_, 8) < 0) {
        // The message is built first because close() may change errno. The destructor does not run
        // when the constructor throws, so the descriptor has to be closed here.
        const auto error = failure("cannot listen on " + path_);
        ::close(listenFd_);
        throw error;
    }
}

ControlServer::~ControlServer() {
    for (const auto& client : clients_) ::close(client.fd);
    ::close(listenFd_);
    ::unlink(path_.c_str());
}

void ControlServer::appendPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& client : clients_) fds.push_back({client.fd, POLLIN, 0});
}

void ControlServer::handleReady(std::span<const pollfd> ready, const Handler& handler) {
    // Entries after the first match clients_ as it was when poll() started;
    // new clients are added only after these have been served.
    std::vector<Client> kept;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        // Entry 0 is the listening socket, so client 0 is at ready[1]. Hang-up and error flags
        // count as active too: the read in serve then finds out whether the client is gone.
        const bool active = i + 1 < ready.size() && ready[i + 1].revents != 0;
        if (!active || serve(clients_[i], handler)) {
            kept.push_back(std::move(clients_[i]));
        } else {
            ::close(clients_[i].fd);
        }
    }
    clients_ = std::move(kept);
    if (!ready.empty() && (ready[0].revents & POLLIN)) acceptClients();
}

void ControlServer::acceptClients() {
    for (;;) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        // With the queue empty, the non-blocking accept() fails and ends the loop.
        if (fd < 0) return;
        makeNonBlocking(fd);
        clients_.push_back({fd, {}});
    }
}

bool ControlServer::serve(Client& client, const Handler& handler) {
    char buffer[1024];
    const auto count = ::read(client.fd, buffer, sizeof buffer);
    if (count < 0) return errno == EAGAIN || errno == EINTR;
    if (count == 0) {
        // A last command without a newline still runs, and a client that closed only its sending
        // side can still get the reply.
        if (auto last = client.lines.finish()) {
            if (auto reply = handler(*last)) sendLine(client.fd, std::move(*reply));
        }
        return false;
    }
    // A line may arrive in pieces over several reads; the client's splitter keeps the unfinished
    // part until the next call.
    for (const auto& line : client.lines.feed({buffer, static_cast<std::size_t>(count)})) {
        if (auto reply = handler(line)) sendLine(client.fd, std::move(*reply));
    }
    return true;
}

}  // namespace modemsim
