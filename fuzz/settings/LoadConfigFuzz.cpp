// Arbitrary file contents as ZONBEL.CFG: loading must never crash, read out of bounds or
// produce a record that does not write back as the same bytes.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "settings/ConfigCodec.h"
#include "settings/ConfigFile.h"

namespace {

const zonbel::ExePathParts& folder() {
  static zonbel::ExePathParts parts = [] {
    char pattern[] = "/tmp/zonbel-fuzz-XXXXXX";
    return zonbel::SplitExePath(std::string(::mkdtemp(pattern)) + "/zonbel");
  }();
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = zonbel::ConfigFilePath(folder());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  ::close(fd);

  zonbel::SettingsRecord record = zonbel::DefaultSettings();
  zonbel::LoadConfig(folder(), record);
  zonbel::ConfigBytes written = zonbel::EncodeSettings(record);
  zonbel::ConfigBytes defaults = zonbel::EncodeSettings(zonbel::DefaultSettings());
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i] != (i < size ? data[i] : defaults[i])) std::abort();
  (void)zonbel::TextOf(record.CfgNumber);
  (void)zonbel::TextOf(record.CfgSend);
  return 0;
}
