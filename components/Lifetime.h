#pragma once
// Lets a call that was posted or timed for an object do nothing once the object is gone.
#include <memory>
#include <utility>

namespace zonbel {

class Lifetime {
 public:
  // Wraps `call` so that it runs only while the owner of this Lifetime still exists.
  template <class Call>
  auto guard(Call call) const {
    return [alive = std::weak_ptr<int>(token_), call = std::move(call)]() mutable {
      if (!alive.expired()) call();
    };
  }

 private:
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

}  // namespace zonbel
