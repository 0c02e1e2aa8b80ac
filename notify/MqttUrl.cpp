/*
 * Turns the user's broker URL into an MqttUrl, or into a reason for refusing it. uriparser splits
 * the text, and ParseMqttUrl() then checks and decodes the parts one by one, returning at the
 * first that does not fit. The parts are views into the text given, so they are decoded into
 * strings of their own before they are kept. Defaults fill what the URL leaves out, the client id
 * last because it is made from the base.
 */
#include "notify/MqttUrl.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace zonbel {

namespace {

// The view points into the parsed text and is good only as long as that lives. A part that is
// missing and one that is empty both come out empty.
std::string_view Text(const UriTextRangeA& range) {
  if (!range.first || !range.afterLast) return {};
  return {range.first, static_cast<std::size_t>(range.afterLast - range.first)};
}

// uriparser decodes in place and needs a terminating null, so one is added and then cut off with
// the rest: "p%40ss" shrinks from 6 characters to "p@ss", 4. URI_FALSE leaves a plus sign as it
// is.
std::string Decoded(std::string_view text) {
  std::string out(text);
  out.push_back('\0');
  const char* end = uriUnescapeInPlaceExA(out.data(), URI_FALSE, URI_BR_DONT_TOUCH);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The whole text must be a number: "1883x" stops before its end, and "0" and "65536" are out of
// range. `port` may have been overwritten even when this returns false.
bool ValidPort(std::string_view text, int& port) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return error == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536;
}

// The parsed URL, freed with it.
class ParsedUri {
 public:
  explicit ParsedUri(const std::string& text) {
    const char* errorAt = nullptr;
    ok_ = uriParseSingleUriA(&uri_, text.c_str(), &errorAt) == URI_SUCCESS;
  }
  ~ParsedUri() { uriFreeUriMembersA(&uri_); }
  // A copy would free the same members a second time.
  ParsedUri(const ParsedUri&) = delete;
  ParsedUri& operator=(const ParsedUri&) = delete;
  bool ok() const { return ok_; }
  const UriUriA& operator*() const { return uri_; }
  const UriUriA* operator->() const { return &uri_; }

 private:
  UriUriA uri_{};
  bool ok_ = false;
};

// The path's segments, decoded, joined by slashes; empty segments (a trailing slash) left out.
std::string PathOf(const UriUriA& uri) {
  // Segments are split before they are decoded, so "/house//zonbel/" and "/house%2Fzonbel" both
  // give "house/zonbel".
  std::string path;
  for (const UriPathSegmentA* segment = uri.pathHead; segment; segment = segment->next) {
    std::string part = Decoded(Text(segment->text));
    if (part.empty()) continue;
    path += (path.empty() ? "" : "/") + part;
  }
  return path;
}

// The query's client_id; false when the query holds anything else.
bool ReadQuery(const UriUriA& uri, std::string& clientId) {
  if (!uri.query.first) return true;
  UriQueryListA* list = nullptr;
  int count = 0;
  if (uriDissectQueryMallocA(&list, &count, uri.query.first, uri.query.afterLast) != URI_SUCCESS)
    return false;
  // An unknown key does not end the loop early, so the list is freed in one place. A client_id
  // without a value is refused too; of several, the last counts.
  bool known = true;
  for (const UriQueryListA* item = list; item; item = item->next) {
    if (std::string_view(item->key) != "client_id" || !item->value || !*item->value)
      known = false;
    else
      clientId = item->value;
  }
  uriFreeQueryListA(list);
  return known;
}

MqttUrlParse Refused(std::string why) { return {std::nullopt, std::move(why)}; }

}  // namespace

std::string MqttUrl::shown() const {
  // Only an IPv6 address holds a colon; without the brackets its end would run into the port.
  const std::string hostShown = host.find(':') == std::string::npos ? host : "[" + host + "]";
  return std::string(tls ? "mqtts://" : "mqtt://") + (user.empty() ? "" : user + "@") + hostShown +
         ":" + std::to_string(port) + "/" + base;
}

MqttUrlParse ParseMqttUrl(const std::string& text, const char* environmentPassword) {
  ParsedUri uri(text);
  if (!uri.ok())
    return Refused(
        "the URL is not well formed (an @, / or : in the password is written %40, %2F, %3A)");
  MqttUrl url;
  const std::string scheme = Lower(Text(uri->scheme));
  if (scheme != "mqtt" && scheme != "mqtts")
    return Refused("the URL must begin with mqtt:// or mqtts://");
  url.tls = scheme == "mqtts";
  // Set before the port is read, so that a URL without one keeps the default of its scheme.
  url.port = url.tls ? kMqttDefaultTlsPort : kMqttDefaultPort;
  std::string_view userInfo = Text(uri->userInfo);
  if (!userInfo.empty()) {
    // Split at the first colon and only then decoded: "a:b:c" is user "a" with password "b:c", and
    // a %3A in the user does not split it.
    std::size_t colon = userInfo.find(':');
    url.user = Decoded(userInfo.substr(0, colon));
    if (colon != std::string_view::npos) url.password = Decoded(userInfo.substr(colon + 1));
  }
  url.host = uri->hostData.ip6 ? std::string(Text(uri->hostText)) : Decoded(Text(uri->hostText));
  if (url.host.empty()) return Refused("the URL names no host");
  std::string_view port = Text(uri->portText);
  if (!port.empty() && !ValidPort(port, url.port))
    return Refused("the port must be a number from 1 to 65535");
  // A # written as it is starts the fragment and never reaches the path; one written %23 is caught
  // in the base below. MQTT keeps both characters for subscription wildcards.
  if (uri->fragment.first) return Refused("the base topic may not hold # or +");
  std::string base = PathOf(*uri);
  // An @ here is most likely a password's own @ or / written as it is, which RFC 3986 ends
  // the address at: refused rather than taken as a topic with part of the password in it.
  if (base.find('@') != std::string::npos)
    return Refused("the base topic may not hold @ (an @ or / in the password is written %40, %2F)");
  if (base.find_first_of("#+") != std::string::npos)
    return Refused("the base topic may not hold # or +");
  if (!base.empty()) url.base = base;
  if (!ReadQuery(*uri, url.clientId)) return Refused("the URL's query may name only client_id=");
  if (url.clientId.empty()) url.clientId = "zonbel-" + url.base;
  // The URL's own password wins; an empty one, as in "user:@host", counts as none.
  if (url.password.empty() && environmentPassword) url.password = environmentPassword;
  return {url, {}};
}

}  // namespace zonbel
