#pragma once
// What the modem layer sends (in the ^/~ notation) and the replies it recognises.
#include <string_view>

namespace zonbel::ModemCommands {

// Sent to arm ring answering: the modem's "OK" (or "ERROR") tells that it is there.
inline constexpr std::string_view ArmCmd = "AT^M";
inline constexpr std::string_view DialCmd = "ATDT";
inline constexpr std::string_view DialTerm = "^M";
// Abandons a dial: after a busy reply, at the dial time-out, and when the layer stops.
inline constexpr std::string_view DialCancel = "^M";
// Sent once the armed number of rings has come; never when armed to report rings only.
inline constexpr std::string_view AnswerCmd = "ATA^M";

inline constexpr std::string_view OkMsg = "OK";
inline constexpr std::string_view ErrorMsg = "ERROR";
inline constexpr std::string_view RingMsg = "RING";
inline constexpr std::string_view BusyMsg = "BUSY";
inline constexpr std::string_view ConnectMsg = "CONNECT";
inline constexpr std::string_view VoiceMsg = "VOICE";
inline constexpr std::string_view NoCarrierMsg = "NO CARRIER";
inline constexpr std::string_view NoDialToneMsg = "NO DIALTONE";
// Not among the component's own texts, but many modems end an unanswered call with it
// (iaxmodem after 45 s).
inline constexpr std::string_view NoAnswerMsg = "NO ANSWER";

}  // namespace zonbel::ModemCommands
