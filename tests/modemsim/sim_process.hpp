#pragma once

#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

namespace modemsim::testing_support {

// The built modemsim, run with pipes on its stdin and stdout.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The slave path from the first line, "PTY /dev/pts/N"; empty if it did not come.
    const std::string& ptyPath() const { return ptyPath_; }
    pid_t pid() const { return pid_; }

    // Reads stdout until a line containing `fragment` arrives, among the lines from
    // number `from` on; that line, or empty when it did not come in time.
    std::string waitForLine(std::string_view fragment, std::size_t from = 0);
    const std::vector<std::string>& lines() const { return lines_; }
    // Where the lines still to come begin: a `from` for waitForLine.
    std::size_t mark() const { return lines_.size(); }

    void command(std::string_view line);
    void closeStdin();
    // Reads stdout to its end, then reaps the process: its exit code, or -1.
    int waitForExit();

private:
    bool readLine();

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    std::string ptyPath_;
    bool ended_ = false;
};

}  // namespace modemsim::testing_support
