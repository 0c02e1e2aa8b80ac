// Arbitrary bytes as zonbel.ini: reading it must never crash, hang or read out of bounds,
// whatever QSettings makes of its escapes and "@Variant(...)" values. The file goes through
// the file system, since
// QSettings reads only files. The inputs take turns among many folders, so that QSettings'
// cache of a file it read before (known by its path, size and time) cannot answer for the
// new bytes.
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

constexpr unsigned kFolders = 1024;  // far more than QSettings keeps files of in its cache

const std::filesystem::path& FuzzFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zonbel-ini-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    for (unsigned i = 0; i < kFolders; ++i) {
      std::filesystem::create_directory(std::filesystem::path(pattern) / std::to_string(i));
      ::chmod((std::filesystem::path(pattern) / std::to_string(i)).c_str(), 0700);
    }
    return std::filesystem::path(pattern);
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      std::filesystem::remove_all(FuzzFolder(), ignored);
                                    }) == 0;
  (void)removedAtExit;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static unsigned input = 0;
  const std::filesystem::path folder = FuzzFolder() / std::to_string(input++ % kFolders);
  std::ofstream(folder / "zonbel.ini", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  zonbel::ProgramIniSettings ini =
      zonbel::ReadProgramIni(zonbel::SplitExePath((folder / "zonbel").string()));
  (void)ini.modemInit.value_or("").size();
  (void)ini.onEvent.value_or("").size();
  return 0;
}
