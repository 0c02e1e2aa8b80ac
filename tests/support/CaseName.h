#pragma once
// Names for the cases of a parameterised test, made from the case's printer: letters and
// digits kept, anything else one "_", at most 32 characters. The printer is the one place
// that says what a case is; failure messages and test names then agree.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace zonbel::test {

inline std::string CaseNameFrom(const std::string& printed) {
  std::string name;
  for (char c : printed) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.substr(0, 32);
}

// For tables whose printed cases are distinct as names.
struct PrintedName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = CaseNameFrom(::testing::PrintToString(info.param));
    return name.empty() ? "Case" + std::to_string(info.index) : name;
  }
};

}  // namespace zonbel::test
