#pragma once

#include "control.hpp"
#include "record.hpp"

#include <string>
#include <string_view>

namespace modemsim {

// stdout: either event lines for a test or script to read from a pipe (the
// same lines as the transcript), or the readable view for a person.
class StdoutView {
public:
    StdoutView(bool forPerson, bool color) : forPerson_(forPerson), color_(color) {}

    bool forPerson() const { return forPerson_; }
    bool color() const { return color_; }

    void text(std::string_view text);  // as it is, for the first line and the header
    void show(const Record& record);
    void reply(const Reply& reply);  // to a command typed on stdin

private:
    bool forPerson_;
    bool color_;
};

}  // namespace modemsim
