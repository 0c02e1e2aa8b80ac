#include "Application.h"

#include "TextHelpers.h"

namespace zonbel {

std::string TitleFromExeName(const std::string& exeName) {
  auto slash = exeName.find_last_of("\\/");
  std::string name = slash == std::string::npos ? exeName : exeName.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  if (name.size() > 1) name = name.substr(0, 1) + AsciiLower(name.substr(1));
  return name;
}

std::string Application::Title() const { return TitleFromExeName(ExeName()); }

void Application::ShowException(const std::exception& failure) {
  MessageBox(std::string(failure.what()) + ".", Title(), MessageIcon::Stop);
}

}  // namespace zonbel
