#pragma once
// The layout of the --help text: the usage line, the description, and each option in two
// columns, its names on the left and its description wrapped on the right, so that no line
// runs past 80 characters.
#include <string>
#include <vector>

namespace zonbel {

struct HelpEntry {
  std::string names;        // "-h, --help", "--config-dir <DIR>"
  std::string description;  // one paragraph
};

// "Usage: zonbel [options]", the description, a blank line, "Options:" and the options.
std::string HelpLayout(const std::string& program, const std::string& description,
                       const std::vector<HelpEntry>& entries);

// The words of `text` in lines of at most `width` characters; a longer word has a line of its
// own.
std::vector<std::string> WrappedLines(const std::string& text, std::size_t width);

}  // namespace zonbel
