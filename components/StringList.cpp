#include "StringList.h"

#include <algorithm>
#include <stdexcept>

namespace zonbel {

namespace {
// A block's size: big enough that a million lines need few, small enough that the unused
// tail of the last one does not count.
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
}  // namespace

void StringList::Add(std::string_view line) {
  ownStore();
  append(line);
  ++count_;
}

std::string_view StringList::operator[](std::size_t index) const {
  const Store& store = *store_;
  const Place place = store.places[index];
  const std::string& block = store.blocks[place.block];
  std::size_t end = block.size();
  if (index + 1 < store.places.size() && store.places[index + 1].block == place.block)
    end = store.places[index + 1].offset;
  return std::string_view(block).substr(place.offset, end - place.offset);
}

std::size_t StringList::Longest() const {
  if (count_ == 0) return 0;
  const std::vector<std::size_t>& records = store_->records;
  return *(std::upper_bound(records.begin(), records.end(), count_ - 1) - 1);
}

std::size_t StringList::Capacity() const {
  if (!store_) return 0;
  std::size_t bytes = store_->places.size() * sizeof(Place) +
                      store_->records.capacity() * sizeof(std::size_t);
  for (const std::string& block : store_->blocks) bytes += block.capacity();
  return bytes;
}

// Lines added behind this list by a list it shares them with are not this list's: it goes on
// in a store of its own that holds its own lines only.
void StringList::ownStore() {
  if (!store_) {
    store_ = std::make_shared<Store>();
    return;
  }
  if (count_ == store_->places.size()) return;
  StringList own;
  for (std::size_t i = 0; i < count_; ++i) own.Add((*this)[i]);
  store_ = std::move(own.store_);
}

void StringList::append(std::string_view line) {
  Store& store = *store_;
  if (line.size() > UINT32_MAX) throw std::length_error("a line of 4 GB or more");
  if (store.blocks.empty() || store.blocks.back().size() + line.size() > kBlockSize) {
    store.blocks.emplace_back().reserve(std::max(kBlockSize, line.size()));
  }
  std::string& block = store.blocks.back();
  store.places.push_back(Place{static_cast<std::uint32_t>(store.blocks.size() - 1),
                               static_cast<std::uint32_t>(block.size())});
  const std::size_t index = store.places.size() - 1;
  if (store.records.empty() || line.size() > (*this)[store.records.back()].size())
    store.records.push_back(index);
  block.append(line);
}

}  // namespace zonbel
