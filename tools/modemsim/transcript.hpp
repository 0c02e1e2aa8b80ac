#pragma once

#include "record.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace modemsim {

// The file that keeps what happened, line by line, flushed at once so that
// it is complete even when the simulator is killed.
class Transcript {
public:
    explicit Transcript(const std::string& path);  // throws std::system_error
    void write(const Record& record);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace modemsim
