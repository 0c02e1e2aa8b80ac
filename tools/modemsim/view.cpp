#include "view.hpp"

#include "terminal_view.hpp"

#include <cstdio>

namespace modemsim {
namespace {

void writeLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // A reader on a pipe waits for each line as it happens.
    std::fflush(stdout);
}

}  // namespace

void StdoutView::text(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void StdoutView::show(const Record& record) {
    if (!forPerson_) {
        writeLine(formatRecord(record));
        return;
    }
    if (auto line = renderForTerminal(record, color_)) writeLine(*line);
}

void StdoutView::reply(const Reply& reply) {
    if (!forPerson_) {
        writeLine(reply.toLine());
        return;
    }
    // A person sees the effect of most commands as events; only say what is new.
    if (!reply.ok) {
        writeLine((color_ ? "\033[31merror\033[0m " : "error ") + reply.text);
    } else if (!reply.text.empty()) {
        writeLine(reply.text);
    }
}

}  // namespace modemsim
