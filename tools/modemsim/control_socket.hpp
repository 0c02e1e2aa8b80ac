#pragma once

#include "line_splitter.hpp"

#include <poll.h>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim {

// A Unix stream socket that takes control command lines; each line gets one
// reply line. Clients may come one after another or several at once.
class ControlServer {
public:
    // Gets a command line, gives the reply line (none for a blank line).
    using Handler = std::function<std::optional<std::string>(std::string_view)>;

    explicit ControlServer(std::string path);  // throws std::runtime_error
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // The listening socket first, then one entry per client.
    void appendPollFds(std::vector<pollfd>& fds) const;
    // `ready` is what poll() made of the entries appendPollFds added.
    void handleReady(std::span<const pollfd> ready, const Handler& handler);

private:
    struct Client {
        int fd;
        LineSplitter lines;
    };

    void acceptClients();
    bool serve(Client& client, const Handler& handler);  // false: the client is gone

    std::string path_;
    int listenFd_ = -1;
    std::vector<Client> clients_;
};

}  // namespace modemsim
