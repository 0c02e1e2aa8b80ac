#pragma once
// The lock that the writers of ZONBEL.CFG take around reading, changing and writing it, so that
// runs at the same time (two `--set`, the desktop program's save) each change the file whole
// and none loses another's change. It is a lock file beside ZONBEL.CFG, `.ZONBEL.CFG.lock`,
// made by its first writer and left in place, readable and writable by its owner alone: only
// the user's own programs can take it, so nobody else can make a save wait.
#include "comm/FileTrust.h"

namespace zonbel {

enum class ConfigLockKind {
  Write,  // one writer at a time, no reader meanwhile; the lock file is made when missing
  Read,   // readers together; nothing is made, and without a lock file nothing is locked
};

// Waits for and takes the lock of the settings folder open at `folder`. Without a lock (a
// folder that takes no new file, a reader before the first save) the descriptor is not valid
// and the caller goes on as before there were several writers.
Descriptor LockConfig(int folder, ConfigLockKind kind);

}  // namespace zonbel
