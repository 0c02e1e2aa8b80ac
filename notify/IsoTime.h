#pragma once
// A moment as ISO 8601 with its offset from UTC: "2026-12-25T14:05:00+01:00".
#include <ctime>
#include <string>

namespace zonbel {

// `local` as localtime_r gives it (its tm_gmtoff says the zone).
std::string IsoTime(const std::tm& local);

}  // namespace zonbel
