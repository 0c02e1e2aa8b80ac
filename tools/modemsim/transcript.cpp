/*
 * Writes each record as one line to a file that is emptied on opening; a file that cannot be
 * opened throws from the constructor.
 */
#include "transcript.hpp"

#include <cerrno>
#include <system_error>

namespace modemsim {

Transcript::Transcript(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
    if (!file_) throw std::system_error(errno, std::generic_category(), "cannot open transcript " + path);
}

void Transcript::write(const Record& record) {
    const auto line = formatRecord(record) + "\n";
    std::fputs(line.c_str(), file_.get());
    std::fflush(file_.get());
}

}  // namespace modemsim
