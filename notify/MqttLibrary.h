#pragma once
// libmosquitto, loaded when the first MQTT link is made (dlopen of libmosquitto.so.1), not
// linked: linked, it and the OpenSSL it needs are mapped and relocated at every start, about
// 0.5 MB of the process's own memory (and 1.8 MB resident) that a program without --mqtt
// would carry for nothing. Only its header is used at build time.
#include <mosquitto.h>

#include <string>

namespace zonbel {

// The calls the program makes, each under its own name.
// clang-format off
#define ZONBEL_MOSQUITTO_CALLS(X) \
  X(mosquitto_lib_init) \
  X(mosquitto_new) \
  X(mosquitto_destroy) \
  X(mosquitto_int_option) \
  X(mosquitto_username_pw_set) \
  X(mosquitto_will_set) \
  X(mosquitto_tls_set) \
  X(mosquitto_tls_opts_set) \
  X(mosquitto_connect_async) \
  X(mosquitto_socket) \
  X(mosquitto_want_write) \
  X(mosquitto_loop_read) \
  X(mosquitto_loop_write) \
  X(mosquitto_loop_misc) \
  X(mosquitto_loop) \
  X(mosquitto_publish) \
  X(mosquitto_subscribe) \
  X(mosquitto_disconnect) \
  X(mosquitto_strerror) \
  X(mosquitto_connack_string) \
  X(mosquitto_connect_callback_set) \
  X(mosquitto_disconnect_callback_set) \
  X(mosquitto_publish_callback_set) \
  X(mosquitto_message_callback_set) \
  X(mosquitto_log_callback_set) \
  X(mosquitto_user_data_set)
// clang-format on

struct MqttLibrary {
// A member's name cannot stand in parentheses.
#define ZONBEL_MOSQUITTO_POINTER(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ZONBEL_MOSQUITTO_CALLS(ZONBEL_MOSQUITTO_POINTER)
#undef ZONBEL_MOSQUITTO_POINTER
};

// The library, loaded and initialised at the first call and kept for the run; null, with the
// reason in `why`, when it cannot be loaded.
const MqttLibrary* LoadMqttLibrary(std::string& why);

}  // namespace zonbel
