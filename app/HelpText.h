#pragma once
// The help panel's text, one entry per line.
#include <string>
#include <vector>

namespace zonbel {

std::vector<std::string> HelpText();

}  // namespace zonbel
