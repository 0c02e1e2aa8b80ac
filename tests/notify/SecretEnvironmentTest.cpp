// The MQTT password given in the environment is read once and then gone: not in the block
// that /proc/<pid>/environ shows to the event program (same user), nor in the environment
// anything started later inherits.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace zonbel {
namespace {

std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[4096];
  // The block's texts are split by NUL bytes: read it as bytes.
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.append(buffer, n);
  return out;
}

TEST(SecretEnvironment, ThePasswordIsReadOnceAndLeavesNoTraceInTheEnvironmentBlock) {
  const std::string out = Output("env ZONBEL_MQTT_PASSWORD='s3cr/e:t@x' " ZONBEL_SECRET_DRIVER);
  EXPECT_NE(out.find("read=s3cr/e:t@x\n"), std::string::npos) << out;
  EXPECT_NE(out.find("again=no\n"), std::string::npos) << out;
  const std::size_t block = out.find("block=");
  ASSERT_NE(block, std::string::npos) << out;
  EXPECT_EQ(out.find("s3cr/e:t@x", block), std::string::npos) << out;
}

}  // namespace
}  // namespace zonbel
