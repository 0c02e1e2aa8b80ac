/*
 * Judges from three environment variables whether windows can be shown; one that is set but empty
 * counts as not set.
 */
#include "app/DisplayCheck.h"

#include <cstdlib>

namespace zonbel {

namespace {
bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}
}  // namespace

bool DisplayNamed() {
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

std::string NoDisplayText() {
  return "zonbel: no display to show the windows on; use --headless to run without windows";
}

}  // namespace zonbel
