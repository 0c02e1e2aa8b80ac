#pragma once
// The two kinds of failure the program knows: a failure that is shown to the user, and the
// silent abort that ends a handler without a word.
#include <stdexcept>
#include <string>

namespace zonbel {

// A failure whose message the exception display shows (the display adds the full stop).
class ProgramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Ends the current handler quietly; the dispatch point never shows it.
class SilentAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace zonbel
