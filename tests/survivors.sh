#!/bin/sh
# The processes that the tests of this build started and that still run after them: each
# carries the run's mark (ZONBEL_TEST_RUN=<build folder>) in its environment. Lists them,
# ends them, and fails; a stopped program must leave no event program behind, nor a test.
#   survivors.sh MARK
mark="ZONBEL_TEST_RUN=$1"
found=0
for environ in /proc/[0-9]*/environ; do
  pid=${environ#/proc/}
  pid=${pid%/environ}
  [ "$pid" = "$$" ] && continue
  tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF -- "$mark" || continue
  parent=$(sed -n 's/^PPid:[[:space:]]*//p' "/proc/$pid/status" 2>/dev/null)
  command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)
  [ -n "$command" ] || continue  # gone meanwhile, or a zombie
  echo "still running after the tests: pid $pid (parent $parent): $command"
  found=1
  kill -KILL "$pid" 2>/dev/null
done
[ "$found" = 0 ] && echo "no process of this test run survives it"
exit "$found"
