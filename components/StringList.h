#pragma once
// An ordered list of text lines that only grows: the call log and the log window's copy of it.
// A copy shares the lines of the list it was taken from and keeps its own count, so taking the
// log window's copy of a long log costs neither time nor memory, and the copy still shows the
// lines as they were when it was taken: lines are only ever added behind it. Adding to a copy
// that others have grown past gives it a store of its own first.
//
// The text lies in blocks that are never moved once filled, so a growing log never holds two
// copies of itself while a buffer grows; each line costs its text and 8 bytes of place.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zonbel {

class StringList {
 public:
  void Add(std::string_view line);
  std::size_t Count() const { return count_; }
  std::string_view operator[](std::size_t index) const;
  // The first of the longest lines (0 for an empty list).
  std::size_t Longest() const;
  // Bytes the lines' store holds (shared with every copy), for the measurements.
  std::size_t Capacity() const;
  // Whether `other` reads the same store (a copy of this list, or this list of it).
  bool SharesLinesWith(const StringList& other) const { return store_ && store_ == other.store_; }

 private:
  // Where a line starts: its block and its offset there. A line ends where the next line of
  // the same block starts, or at the end of its block.
  struct Place {
    std::uint32_t block;
    std::uint32_t offset;
  };
  struct Store {
    std::vector<std::string> blocks;
    std::deque<Place> places;
    // Lines longer than every line before them, oldest first: the longest of any first n
    // lines is the last of these below n.
    std::vector<std::size_t> records;
  };
  void ownStore();
  void append(std::string_view line);

  std::shared_ptr<Store> store_;
  std::size_t count_ = 0;
};

}  // namespace zonbel
