/*
 * Runs the simulator as a child process with pipes on its stdin and stdout. The constructor reads
 * the first output line to learn the pty path; after that, commands go in through one pipe and
 * output lines are collected from the other.
 */
#include "sim_process.hpp"

#include "wait_read.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace modemsim::testing_support {
namespace {

constexpr std::string_view kPtyPrefix = "PTY ";

[[noreturn]] void runInChild(int input, int output, const std::vector<std::string>& args) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    // execv wants mutable pointers and a null at the end.
    std::vector<char*> argv;
    static std::string program = MODEMSIM_PATH;
    argv.push_back(program.data());
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Close-on-exec keeps the child from holding spare pipe ends, which would hide the end of input
// from it. The copies made by dup2 don't inherit the flag.
bool makePipe(int fds[2]) {
    if (::pipe(fds) < 0) return false;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return true;
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (!makePipe(in) || !makePipe(out)) return;
    pid_ = ::fork();
    if (pid_ == 0) runInChild(in[0], out[1], args);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);  // writing commands to a simulator that ended must not end the test
    if (pid_ > 0 && readLine() && lines_.front().starts_with(kPtyPrefix)) {
        ptyPath_ = lines_.front().substr(kPtyPrefix.size());
    }
}

SimProcess::~SimProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdin_ >= 0) ::close(stdin_);
    if (stdout_ >= 0) ::close(stdout_);
}

// Takes exactly one line; anything after the newline stays in the buffer for the next call.
bool SimProcess::readLine() {
    const bool got = readUntil(
        stdout_, buffer_, [](const std::string& text) { return text.find('\n') != std::string::npos; },
        &ended_);
    if (!got) return false;
    const auto end = buffer_.find('\n');
    lines_.push_back(buffer_.substr(0, end));
    buffer_.erase(0, end + 1);
    return true;
}

// Searches lines already read, starting at `from`, before it waits for new ones. Returns an empty
// string if reading stops without a match.
std::string SimProcess::waitForLine(std::string_view fragment, std::size_t from) {
    for (auto i = from; i < lines_.size(); ++i) {
        if (lines_[i].find(fragment) != std::string::npos) return lines_[i];
    }
    while (readLine()) {
        if (lines_.back().find(fragment) != std::string::npos) return lines_.back();
    }
    return {};
}

void SimProcess::command(std::string_view line) {
    std::string text(line);
    text += '\n';
    [[maybe_unused]] const auto written = ::write(stdin_, text.data(), text.size());
}

void SimProcess::closeStdin() {
    if (stdin_ >= 0) ::close(stdin_);
    // Keeps the destructor from closing the descriptor twice.
    stdin_ = -1;
}

// Reads stdout to its end before reaping the child. Gives -1 if the end wasn't reached or a signal
// ended the process.
int SimProcess::waitForExit() {
    while (!ended_ && readLine()) {
    }
    if (!ended_ || pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Already reaped, so the destructor must not signal this pid.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace modemsim::testing_support
