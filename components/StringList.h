#pragma once
// An ordered list of text lines that only grows: the call log and the log window's copy of it.
// The lines lie back to back in one buffer, so a long log costs little more than its text and
// a copy of a million lines is two block copies.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

class StringList {
 public:
  void Add(std::string_view line) {
    text_.append(line);
    ends_.push_back(text_.size());
  }
  std::size_t Count() const { return ends_.size(); }
  std::string_view operator[](std::size_t index) const {
    std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
  }
  // Bytes held, for the measurements.
  std::size_t Capacity() const { return text_.capacity() + ends_.capacity() * sizeof(std::size_t); }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace zonbel
