#pragma once
// A figure of the program beside the same figure of its anchor, measured in alternating runs
// of one bench: medians of both, the ratio of each pair, and a verdict that holds against the
// machine's own noise: "ok" when the median ratio meets the goal, "MISSED" only when even the
// best pair misses it, otherwise "within the spread".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace zonbel::bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Paired {
  std::vector<double> program, anchor;
  void add(double programValue, double anchorValue) {
    program.push_back(programValue);
    anchor.push_back(anchorValue);
  }
  std::vector<double> ratios() const {
    std::vector<double> r;
    for (std::size_t i = 0; i < program.size() && i < anchor.size(); ++i)
      if (anchor[i] > 0) r.push_back(program[i] / anchor[i]);
    return r;
  }
};

inline const char* Verdict(const std::vector<double>& ratios, double goal) {
  if (ratios.empty()) return "no figures";
  if (Median(ratios) <= goal) return "ok";
  return *std::min_element(ratios.begin(), ratios.end()) > goal ? "MISSED" : "within the spread";
}

// One line: what, the program's median, the anchor's median, the ratio's median and spread,
// the goal and the verdict. `unit` follows each figure ("ms", "MB", "ns").
inline void PrintPaired(const std::string& what, const Paired& paired, const char* unit,
                        double goal) {
  const std::vector<double> ratios = paired.ratios();
  const double lowest = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
  const double highest = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
  std::printf(
      "%-46s program %8.3f %s  anchor %8.3f %s  ratio %5.2fx (%.2f-%.2f, %zu pairs)  "
      "goal <= %.2fx: %s\n",
      what.c_str(), Median(paired.program), unit, Median(paired.anchor), unit, Median(ratios),
      lowest, highest, ratios.size(), goal, Verdict(ratios, goal));
}

}  // namespace zonbel::bench
