/*
 * Derives the title from the program file's path and puts it as caption on the box that shows a
 * failure.
 */
#include "Application.h"

#include "TextHelpers.h"

namespace zonbel {

std::string TitleFromExeName(const std::string& exeName) {
  auto slash = exeName.find_last_of("\\/");
  std::string name = slash == std::string::npos ? exeName : exeName.substr(slash + 1);
  // The first dot cuts, not the last: "C:\X\ZONBEL.OLD.EXE" ends up as "Zonbel".
  if (auto dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  if (name.size() > 1) name = name.front() + AsciiLower(name.substr(1));
  return name;
}

std::string Application::Title() const { return TitleFromExeName(ExeName()); }

void Application::ShowException(const std::exception& failure) {
  MessageBox(std::string(failure.what()) + ".", Title(), MessageIcon::Stop);
}

}  // namespace zonbel
