#pragma once
// The whole program without windows on Qt's loop, in a folder of its own with a modem on a
// pseudo-terminal linked as COM2, for measurements in real time.
#include <filesystem>
#include <memory>
#include <string>

#include "app/Program.h"
#include "bench/paging/PtyModem.h"
#include "comm/TermiosSerialLine.h"
#include "components/QtEventLoop.h"
#include "tests/support/QtWait.h"
#include "tests/support/RecordingApplication.h"
#include "tests/support/TempDir.h"

namespace zonbel::bench {

struct BenchProgram {
  BenchProgram()
      : modem(folder, 2),
        app(loop, (folder / "zonbel").string()),
        line(loop, folder.string()),
        program({loop, app, line, programWide}) {
    loop.setExceptionDisplay([this](const std::exception& e) { app.ShowException(e); });
  }

  TForm1& form() { return program.Form1; }
  std::string status() { return form().Panel1.Caption(); }
  // Waits in real time until the status line shows `text`; false after `limit`.
  bool waitForStatus(const std::string& text, Millis limit) {
    return test::WaitFor(loop, [&] { return status() == text; }, limit);
  }
  // OK pressed with port 2: returns once ring reporting is armed.
  bool startWatching() {
    form().WhichCom.setText("2");
    loop.dispatch([this] { form().BitBtn2.Click(); });
    return form().Watching && status() == " Waiting For A Call";
  }

  QtEventLoop loop;
  test::TempDir tempDir{"zonbel-bench"};
  std::filesystem::path folder = tempDir.path();
  PtyModem modem;
  test::RecordingApplication app;
  TermiosSerialLine line;
  ProgramWide programWide;
  Program program;
};

}  // namespace zonbel::bench
