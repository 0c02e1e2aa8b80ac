#include "notify/MqttUrl.h"

#include <charconv>

namespace zonbel {

namespace {

constexpr std::string_view kScheme = "mqtt://";

bool ValidPort(std::string_view text, int& port) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536;
}

}  // namespace

std::string MqttUrl::shown() const {
  return std::string(kScheme) + (user.empty() ? "" : user + "@") + host + ":" +
         std::to_string(port) + "/" + base;
}

MqttUrlParse ParseMqttUrl(const std::string& text, const char* environmentPassword) {
  std::string_view rest(text);
  if (!rest.starts_with(kScheme)) return {std::nullopt, "the URL must begin with mqtt://"};
  rest.remove_prefix(kScheme.size());
  MqttUrl url;
  std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    std::string_view base = rest.substr(slash + 1);
    while (base.ends_with('/')) base.remove_suffix(1);
    if (!base.empty()) url.base = std::string(base);
    rest = rest.substr(0, slash);
  }
  std::size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view login = rest.substr(0, at);
    std::size_t colon = login.find(':');
    url.user = std::string(login.substr(0, colon));
    if (colon != std::string_view::npos) url.password = std::string(login.substr(colon + 1));
    rest = rest.substr(at + 1);
  }
  std::size_t colon = rest.rfind(':');
  if (colon != std::string_view::npos && rest.find(']') == std::string_view::npos) {
    if (!ValidPort(rest.substr(colon + 1), url.port))
      return {std::nullopt, "the port must be a number from 1 to 65535"};
    rest = rest.substr(0, colon);
  }
  if (rest.empty()) return {std::nullopt, "the URL names no host"};
  url.host = std::string(rest);
  if (url.base.find_first_of("#+") != std::string::npos)
    return {std::nullopt, "the base topic may not hold # or +"};
  if (url.password.empty() && environmentPassword) url.password = environmentPassword;
  return {url, {}};
}

}  // namespace zonbel
