/*
 * Opens libmosquitto at run time and fills a table with pointers to its functions, so the program
 * can start where the library is absent. The outcome, good or bad, is settled by the first
 * LoadMqttLibrary call.
 */
#include "notify/MqttLibrary.h"

#include <dlfcn.h>

namespace zonbel {

namespace {

constexpr const char* kLibrary = "libmosquitto.so.1";

struct Loaded {
  MqttLibrary calls;
  std::string why;  // empty: loaded
};

Loaded Load() {
  Loaded loaded;
  void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    loaded.why = std::string(kLibrary) + " cannot be loaded (" + (error ? error : "?") + ")";
    return loaded;
  }
// Looks up one function under its own name and gives the pointer its declared type. If several are
// missing, `why` names the last, and the library's init is then not called.
#define ZONBEL_MOSQUITTO_RESOLVE(name)                                             \
  loaded.calls.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name)); \
  if (!loaded.calls.name) loaded.why = std::string(kLibrary) + " lacks " #name;
  ZONBEL_MOSQUITTO_CALLS(ZONBEL_MOSQUITTO_RESOLVE)
#undef ZONBEL_MOSQUITTO_RESOLVE
  if (loaded.why.empty() && loaded.calls.mosquitto_lib_init() != MOSQ_ERR_SUCCESS)
    loaded.why = std::string(kLibrary) + " could not be initialised";
  return loaded;
}

}  // namespace

const MqttLibrary* LoadMqttLibrary(std::string& why) {
  // A failure is kept too: later calls give the same reason and do not try again.
  static const Loaded loaded = Load();  // the handle stays open for the run
  why = loaded.why;
  return loaded.why.empty() ? &loaded.calls : nullptr;
}

}  // namespace zonbel
