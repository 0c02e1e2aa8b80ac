// The example event programs in packaging/examples, run as Zonbel runs them (no shell, the
// event text and the log line as arguments) with stand-ins for notify-send and sendmail on
// PATH that record what they were given. Texts from outside must arrive as data: never run
// as shell code, never taken for an option, never a header of their own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/CaseName.h"

namespace {

namespace fs = std::filesystem;

// A text that a careless script would run, split or take for an option.
const std::string kHostile = "--help $(touch pwned) `touch pwned`; 'q' \"d\" <b>&</b> *";

class ExampleScripts : public ::testing::Test {
 protected:
  ExampleScripts() {
    fs::create_directory(dir_ / "bin");
    // Only what the scripts use besides the stand-ins, so a real notify-send stays out.
    for (const char* tool : {"sed", "tr", "cat"}) {
      QString found = QStandardPaths::findExecutable(tool);
      if (!found.isEmpty()) fs::create_symlink(found.toStdString(), dir_ / "bin" / tool);
    }
  }

  // A stand-in that writes each argument in brackets, one a line, and then what it read.
  void standIn(const std::string& name, int exitStatus = 0) {
    fs::path path = dir_ / "bin" / name;
    std::ofstream(path) << "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > '"
                        << (dir_ / (name + ".args")).string() << "'\ncat > '"
                        << (dir_ / (name + ".in")).string() << "'\nexit " << exitStatus << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  struct Result {
    int status;
    std::string standardError;
  };
  Result run(const std::string& script, const std::string& event, const std::string& line,
             const std::vector<std::pair<QString, QString>>& env = {}) {
    QProcess process;
    QProcessEnvironment environment;
    environment.insert("PATH", QString::fromStdString((dir_ / "bin").string()));
    environment.insert("ZONBEL_EVENT", QString::fromStdString(event));
    environment.insert("ZONBEL_CALLER", "2220002222 Modem B");
    for (const auto& [name, value] : env) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(dir_.string()));
    process.start(QString(ZONBEL_EXAMPLES "/") + QString::fromStdString(script),
                  {QString::fromStdString(event), QString::fromStdString(line)});
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(10000));
    return {process.exitCode(), process.readAllStandardError().toStdString()};
  }
  bool pwned() const { return fs::exists(dir_ / "pwned"); }

  zonbel::test::TempDir tempDir_{"zonbel-examples"};
  fs::path dir_ = tempDir_.path();
};

TEST_F(ExampleScripts, NotifyShowsTheEventAsItIsAfterTheEndOfOptions) {
  standIn("notify-send");
  Result r =
      run("zonbel-notify-desktop", "Dialed Pager", " Tue Dec 22 00:03:07 2026  Dialed Pager");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(read("notify-send.args"),
            "[--app-name=Zonbel]\n[--urgency=critical]\n[--]\n[Zonbel]\n[Dialed Pager]\n");
}

TEST_F(ExampleScripts, NotifyTakesAHostileCallerAsTextWithItsMarkupEscaped) {
  standIn("notify-send");
  Result r = run("zonbel-notify-desktop", "Caller 555 " + kHostile, "line");
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(
      read("notify-send.args"),
      "[--app-name=Zonbel]\n[--urgency=critical]\n[--]\n[Zonbel]\n"
      "[Caller 555 --help $(touch pwned) `touch pwned`; 'q' \"d\" &lt;b&gt;&amp;&lt;/b&gt; *]\n");
  EXPECT_FALSE(pwned());
}

TEST_F(ExampleScripts, NotifyWithoutNotifySendSaysSoAndFails) {
  Result r = run("zonbel-notify-desktop", "Dialed Pager", "line");
  EXPECT_EQ(r.status, 127);
  EXPECT_NE(r.standardError.find("notify-send not found"), std::string::npos);
}

TEST_F(ExampleScripts, MailGoesToTheRecipientOnTheCommandLineWithTheEventAsSubject) {
  standIn("sendmail");
  Result r =
      run("zonbel-mail", "Caller 2220002222 Modem B",
          " Tue Dec 22 00:03:07 2026  Caller 2220002222 Modem B",
          {{"ZONBEL_MAIL_TO", "me@example.org"}, {"ZONBEL_MAIL_FROM", "zonbel@example.org"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(read("sendmail.args"), "[-i]\n[--]\n[me@example.org]\n");
  EXPECT_EQ(read("sendmail.in"),
            "From: zonbel@example.org\nTo: me@example.org\n"
            "Subject: Zonbel: Caller 2220002222 Modem B\n"
            "Content-Type: text/plain; charset=us-ascii\n\n"
            " Tue Dec 22 00:03:07 2026  Caller 2220002222 Modem B\nCaller: 2220002222 Modem B\n");
}

TEST_F(ExampleScripts, MailKeepsAHostileEventInItsSubjectLine) {
  standIn("sendmail");
  std::string event = "Caller 555 x\r\nBcc: victim@example.org\n\nbody " + kHostile;
  Result r = run("zonbel-mail", event, "line\r\nBcc: other@example.org",
                 {{"ZONBEL_MAIL_TO", "me@example.org"}});
  EXPECT_EQ(r.status, 0) << r.standardError;
  EXPECT_EQ(read("sendmail.args"), "[-i]\n[--]\n[me@example.org]\n");
  std::string mail = read("sendmail.in");
  std::string headers = mail.substr(0, mail.find("\n\n") + 1);
  EXPECT_EQ(headers,
            "To: me@example.org\nSubject: Zonbel: Caller 555 xBcc: victim@example.orgbody " +
                kHostile + "\nContent-Type: text/plain; charset=us-ascii\n");
  EXPECT_EQ(mail.find("\r"), std::string::npos);
  EXPECT_FALSE(pwned());
}

struct RefusedRecipient {
  const char* name;
  const char* to;
  bool set;
};

std::ostream& operator<<(std::ostream& out, const RefusedRecipient& c) { return out << c.name; }

class MailRecipient : public ExampleScripts,
                      public ::testing::WithParamInterface<RefusedRecipient> {};

TEST_P(MailRecipient, IsRefusedBeforeAnythingIsSent) {
  standIn("sendmail");
  std::vector<std::pair<QString, QString>> env;
  if (GetParam().set) env.emplace_back("ZONBEL_MAIL_TO", GetParam().to);
  Result r = run("zonbel-mail", "Dialed Pager", "line", env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.standardError.find("zonbel-mail: "), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "sendmail.args"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MailRecipient,
    ::testing::Values(RefusedRecipient{"Unset", "", false}, RefusedRecipient{"Empty", "", true},
                      RefusedRecipient{"AnOption", "-oQ/tmp/x me@example.org", true},
                      RefusedRecipient{"TwoLines", "me@example.org\nBcc: x@example.org", true}),
    zonbel::test::PrintedName());

TEST_F(ExampleScripts, MailReportsASendmailFailureAsItsOwn) {
  standIn("sendmail", 75);
  Result r = run("zonbel-mail", "Dialed Pager", "line", {{"ZONBEL_MAIL_TO", "me@example.org"}});
  EXPECT_EQ(r.status, 75);
}

}  // namespace
