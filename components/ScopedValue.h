#pragma once
// Gives a variable a value for the length of a scope and puts the old value back when the
// scope ends, however it ends: the re-entry guards and wait counters of the layers above.
#include <utility>

namespace zonbel {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value)
      : variable_(variable), old_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(old_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T old_;
};

}  // namespace zonbel
