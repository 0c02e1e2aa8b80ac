/*
 * Builds the option list as one string, with both columns sized from the longest names before
 * anything is written.
 */
#include "cli/HelpLayout.h"

#include <algorithm>
#include <sstream>

namespace zonbel {

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kIndent = 2;
constexpr std::size_t kMostNameWidth = 50;  // longer names push their description down a line

}  // namespace

std::vector<std::string> WrappedLines(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  std::string line;
  while (words >> word) {
    // The extra 1 is the joining space. An empty line is never pushed, so an overlong word goes
    // uncut onto a line of its own.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string HelpLayout(const std::string& program, const std::string& description,
                       const std::vector<HelpEntry>& entries) {
  std::size_t nameWidth = 0;
  for (const HelpEntry& entry : entries) nameWidth = std::max(nameWidth, entry.names.size());
  nameWidth = std::min(nameWidth + 1, kMostNameWidth);
  // Longest names of 20 characters give a column of 21 and leave 80 - (2 + 21 + 1) = 56 for the
  // text.
  const std::size_t textWidth = kLineWidth - (kIndent + nameWidth + 1);
  const std::string indent(kIndent, ' ');

  std::string text = "Usage: " + program + " [options]\n" + description + "\n\nOptions:\n";
  for (const HelpEntry& entry : entries) {
    std::string names = entry.names;
    if (names.size() > nameWidth) {
      text.append(indent).append(names).append("\n");
      names.clear();
    }
    names.resize(nameWidth, ' ');
    for (const std::string& line : WrappedLines(entry.description, textWidth)) {
      text.append(indent).append(names).append(" ").append(line).append("\n");
      // Only the first line carries the names; blanks keep the later ones aligned.
      names.assign(nameWidth, ' ');
    }
  }
  return text;
}

}  // namespace zonbel
