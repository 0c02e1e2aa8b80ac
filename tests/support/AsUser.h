#pragma once
// What a piece of a test tells when it runs as another user: it runs in a forked child that
// has become `uid` (and that user's own group of the same number; root stays root), and what
// it returns comes back through a pipe. For judging files as that user would see them.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zonbel::test {

// Empty when the child could not be made or could not become `uid`.
inline std::string OutputAs(uid_t uid, const std::function<std::string()>& work) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
    const std::string told = work();
    ::_exit(::write(pipeFds[1], told.data(), told.size()) < 0 ? 4 : 0);
  }
  ::close(pipeFds[1]);
  std::string all;
  char buffer[4096];
  for (ssize_t got; child > 0 && (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<std::size_t>(got));
  ::close(pipeFds[0]);
  if (child > 0) ::waitpid(child, nullptr, 0);
  return all;
}

}  // namespace zonbel::test
