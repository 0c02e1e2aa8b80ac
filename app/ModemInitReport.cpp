/*
 * Words the report of a refused or unanswered init command, each of the two at most once per
 * ModemInitReport object.
 */
#include "app/ModemInitReport.h"

namespace zonbel {

std::optional<ModemInitReport::Told> ModemInitReport::failed(InitAnswer answer,
                                                             const std::string& command) {
  // An Ok picks toldNone_ here too, but the next test returns before the mark is set.
  bool& told = answer == InitAnswer::Error ? toldError_ : toldNone_;
  if (answer == InitAnswer::Ok || told) return std::nullopt;
  told = true;
  std::string what = answer == InitAnswer::Error ? "answered ERROR to" : "did not answer";
  bool refused = answer == InitAnswer::Error;
  return Told{refused ? EventKind::InitRefused : EventKind::InitUnanswered,
              refused ? "Modem Init Refused" : "Modem Init Unanswered",
              "zonbel: the modem " + what + " the init command \"" + command +
                  "\"; watching goes on without it"};
}

}  // namespace zonbel
