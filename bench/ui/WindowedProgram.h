#pragma once
// The whole program with its windows shown, on Qt's loop, its modem line an in-memory wire
// that nothing answers: for measuring what the windows themselves cost.
#include "app/Program.h"
#include "bench/ui/BenchApplication.h"
#include "comm/MemoryWire.h"
#include "components/QtEventLoop.h"
#include "ui/Windows.h"

namespace zonbel::bench {

struct WindowedProgram {
  WindowedProgram() { windows.showMainWindow(); }

  TForm1& form() { return program.Form1; }

  QtEventLoop loop;
  BenchApplication application{loop};
  MemoryWire wire{loop};
  ProgramWide programWide;
  Program program{{loop, application, wire, programWide}};
  ui::Windows windows{program, loop, application};
};

}  // namespace zonbel::bench
