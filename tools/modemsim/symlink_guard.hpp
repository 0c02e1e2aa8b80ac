#pragma once

#include <string>

namespace modemsim {

// A symlink that lets the program find the pty under the name it is set up
// for (e.g. <program folder>/COM2), removed again when the simulator ends.
class SymlinkGuard {
public:
    SymlinkGuard(std::string path, std::string target);  // throws std::runtime_error
    ~SymlinkGuard();
    SymlinkGuard(const SymlinkGuard&) = delete;
    SymlinkGuard& operator=(const SymlinkGuard&) = delete;

    const std::string& path() const { return path_; }
    // Points the link somewhere else, in one step (throws std::runtime_error).
    void repoint(std::string target);

private:
    void makeLink() const;

    std::string path_;
    std::string target_;
};

}  // namespace modemsim
