#pragma once
// What --calls shows of the call history.
#include <ostream>
#include <string>

namespace zonbel {

// The last `count` calls, newest last, as a table (header + one row a call), or as one
// JSON object a line; works while a service writes the same file (read-only open, WAL).
int PrintCalls(const std::string& path, int count, bool json, std::ostream& out,
               std::ostream& err);  // the exit code: 0, or 1 with a reason on err

}  // namespace zonbel
