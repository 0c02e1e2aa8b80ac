/*
 * Formats a broken-down local time as ISO 8601 text with whole seconds and a numeric offset.
 */
#include "notify/IsoTime.h"

#include <cstdio>
#include <cstdlib>

namespace zonbel {

std::string IsoTime(const std::tm& local) {
  // The size without its sign, which is printed apart: -12600 s gives 210 minutes and so "-03:30",
  // 3600 s gives "+01:00".
  int offset = static_cast<int>(std::labs(local.tm_gmtoff) / 60 % (24L * 60));  // minutes
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_gmtoff < 0 ? '-' : '+', offset / 60, offset % 60);
  return text;
}

}  // namespace zonbel
