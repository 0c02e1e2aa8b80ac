// Arbitrary bytes as zonbel.ini: reading it must never crash, hang or read out of bounds,
// whatever QSettings makes of its escapes and "@Variant(...)" values. The file goes through
// the file system, since
// QSettings reads only files; each input gets a folder of its own, so that QSettings' cache of
// a file it read before cannot answer for the new bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "settings/ConfigPath.h"
#include "settings/ProgramIni.h"

namespace {

const std::filesystem::path& FuzzFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zonbel-ini-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static unsigned long input = 0;
  const std::filesystem::path folder = FuzzFolder() / std::to_string(input++);
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  std::ofstream(folder / "zonbel.ini", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zonbel::ProgramIniSettings ini =
      zonbel::ReadProgramIni(zonbel::SplitExePath((folder / "zonbel").string()));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  (void)ini.modemInit.value_or("").size();
  (void)ini.onEvent.value_or("").size();
  return 0;
}
