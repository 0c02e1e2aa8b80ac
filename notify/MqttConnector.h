#pragma once
// The one blocking step of an MQTT connection, taken off the loop: libmosquitto's connect
// looks the broker's name up with getaddrinfo, which waits as long as the name server makes
// it (tens of seconds when it does not answer). A thread of its own makes that call on a
// client the loop hands over and does not touch until the thread hands it back through an
// eventfd the loop watches; the thread touches nothing else.
//
// The whole connect call goes to the thread, not just the lookup, because libmosquitto checks
// the broker's TLS certificate against the host it was given to connect to: connecting to an
// address looked up beforehand would check the certificate against that address, and a bind
// address (connect_bind_async) is the local end, not the broker's. So the client connects by
// the name the user gave, and its certificate is checked against that name.
#include <functional>
#include <memory>
#include <string>

#include "components/EventLoop.h"

struct mosquitto;

namespace zonbel {

struct MqttLibrary;

struct MqttConnectResult {
  mosquitto* client = nullptr;  // handed back: the caller's again
  int result = 0;               // mosquitto_connect_async's
  int error = 0;                // errno of the thread after it (the getaddrinfo code for EAI)
  std::string errors;           // what libmosquitto logged as errors meanwhile (TLS's reasons)
};

class MqttConnector {
 public:
  using Done = std::function<void(const MqttConnectResult&)>;
  MqttConnector(EventLoop& loop, Done done) : loop_(loop), done_(std::move(done)) {}
  // A connect under way is abandoned.
  ~MqttConnector();
  MqttConnector(const MqttConnector&) = delete;
  MqttConnector& operator=(const MqttConnector&) = delete;

  // Hands `client` to a thread that connects it to host:port; `done` gets it back on the
  // loop. At most one at a time: false, the client untouched, while one (ours, or one given
  // up whose call has not returned yet) is out. False too when no thread could be started.
  bool start(const MqttLibrary& mq, mosquitto* client, const std::string& host, int port,
             int keepAliveSeconds);
  // Gives up the connect under way: the thread keeps the client and destroys it when its call
  // returns; its answer is dropped and `done` is not called.
  void abandon();
  // A connect is out: ours, or one given up whose call has not returned yet.
  bool busy();

  struct Attempt;

 private:
  void answered();

  EventLoop& loop_;
  Done done_;
  std::shared_ptr<Attempt> current_;
  std::shared_ptr<Attempt> abandoned_;  // given up, its call not returned yet
  EventLoop::WatchId watch_ = 0;
};

}  // namespace zonbel
