#include "symlink_guard.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace modemsim {
namespace {

std::string why() { return std::strerror(errno); }

// Only a symlink may be replaced (one left by an earlier run that was
// killed); a file or device of that name is somebody else's, a real serial
// port above all.
void checkReplaceable(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) < 0) {
        if (errno == ENOENT) return;
        throw std::runtime_error("cannot look at " + path + ": " + why());
    }
    if (!S_ISLNK(info.st_mode)) {
        throw std::runtime_error(path + " exists and is not a symlink; not replacing it");
    }
}

std::string readLink(const std::string& path) {
    char buffer[4096];
    const auto length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

SymlinkGuard::SymlinkGuard(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {
    checkReplaceable(path_);
    makeLink();
}

void SymlinkGuard::repoint(std::string target) {
    target_ = std::move(target);
    makeLink();
}

void SymlinkGuard::makeLink() const {
    // Made under a temporary name and renamed over the old one, so that the
    // name is never missing for a program that looks at the wrong moment.
    const auto temporary = path_ + ".modemsim-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target_.c_str(), temporary.c_str()) < 0) {
        throw std::runtime_error("cannot create symlink " + temporary + ": " + why());
    }
    if (::rename(temporary.c_str(), path_.c_str()) < 0) {
        const auto reason = why();
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot create symlink " + path_ + ": " + reason);
    }
}

SymlinkGuard::~SymlinkGuard() {
    // Leave a link alone that another simulator has taken over meanwhile.
    if (readLink(path_) == target_) ::unlink(path_.c_str());
}

}  // namespace modemsim
