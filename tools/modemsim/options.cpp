/*
 * Turns the command line into Options or the first error met. parseOptions walks the arguments
 * once; setFlag takes the plain flags and the setters in valueOptions take the options with a
 * value, all writing into one Draft. The link options are checked against each other only after
 * the walk, so their order does not matter. When an option is repeated, the last value counts.
 */
#include "options.hpp"

#include <charconv>
#include <functional>
#include <map>
#include <optional>

namespace modemsim {
namespace {

// One day, 86,400,000 ms, is the upper limit for both time options.
constexpr long long kMaxMillis = 24LL * 3600 * 1000;

std::optional<long long> parseNumber(std::string_view text, long long low, long long high) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the end has to be checked too:
    // "2000ms" yields 2000 but is refused because "ms" is left over. Empty text and numbers too
    // large for long long are reported through ec.
    if (ec != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// What the options say before they are checked against each other.
struct Draft {
    Options options;
    std::string linkDir;
    // Empty until --com is given, which lets resolveLink tell whether it was.
    std::optional<long long> com;
};

using Setter = std::function<std::string(Draft&, std::string_view)>;  // returns an error

// Returns an empty string on success, like every Setter; the target keeps its old value on an
// error.
std::string setMillis(Millis& target, std::string_view value, long long low, std::string_view what) {
    const auto number = parseNumber(value, low, kMaxMillis);
    if (!number) return std::string(what) + " needs a number of milliseconds from " + std::to_string(low);
    target = Millis{*number};
    return {};
}

// Built on the first call and then shared. The keys are views of string literals, so they stay
// valid as long as the map.
const std::map<std::string_view, Setter>& valueOptions() {
    static const std::map<std::string_view, Setter> options{
        {"--link",
         [](Draft& d, std::string_view v) {
             d.options.linkPath = v;
             return std::string{};
         }},
        {"--link-dir",
         [](Draft& d, std::string_view v) {
             d.linkDir = v;
             return std::string{};
         }},
        {"--com",
         [](Draft& d, std::string_view v) {
             d.com = parseNumber(v, 1, 256);
             return d.com ? std::string{} : std::string("--com needs a port number from 1 to 256");
         }},
        {"--dial",
         [](Draft& d, std::string_view v) {
             const auto outcome = parseDialOutcome(v);
             if (!outcome) return "--dial expects one of: " + std::string(outcomeNames());
             d.options.engine.dialOutcome = *outcome;
             return std::string{};
         }},
        {"--dial-delay-ms",
         [](Draft& d, std::string_view v) {
             // Zero is allowed here: the result is then due at the engine's next advance().
             return setMillis(d.options.engine.dialDelay, v, 0, "--dial-delay-ms");
         }},
        {"--ring-interval-ms",
         [](Draft& d, std::string_view v) {
             // At least 1, because fireDueRings moves the next ring on by this interval; with 0 a
             // whole burst would go out in one call.
             return setMillis(d.options.engine.ringInterval, v, 1, "--ring-interval-ms");
         }},
        {"--transcript",
         [](Draft& d, std::string_view v) {
             d.options.transcriptPath = v;
             return std::string{};
         }},
        {"--control",
         [](Draft& d, std::string_view v) {
             d.options.controlPath = v;
             return std::string{};
         }},
    };
    return options;
}

// Sets a flag; false when `name` is none.
bool setFlag(Draft& draft, bool& help, std::string_view name) {
    if (name == "--no-stdin" || name == "--daemon") {
        draft.options.readStdin = false;
    } else if (name == "--plain") {
        draft.options.plain = true;
    } else if (name == "--help" || name == "-h") {
        help = true;
    } else {
        return false;
    }
    return true;
}

std::string resolveLink(Draft& draft) {
    // draft.com is tested for being set, not for its number. An empty --link-dir counts as not
    // given.
    const bool dirOrCom = !draft.linkDir.empty() || draft.com;
    if (!dirOrCom) return {};
    if (draft.linkDir.empty() || !draft.com) return "--link-dir and --com go together";
    if (!draft.options.linkPath.empty()) return "--link and --link-dir/--com exclude each other";
    // "--link-dir /tmp/x --com 2" gives /tmp/x/COM2. From here on the result is the same as with
    // --link.
    draft.options.linkPath = draft.linkDir + "/COM" + std::to_string(*draft.com);
    return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string_view>& args) {
    ParsedOptions parsed;
    Draft draft;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto name = args[i];
        std::optional<std::string_view> value;
        // Only the first '=' splits, so a value may contain more of them: "--link=/tmp/a=b" sets
        // /tmp/a=b. A single-dash argument is not split.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // A flag written with a value, such as "--plain=yes", skips setFlag, is not in the map
        // either and ends as an unknown option.
        if (!value && setFlag(draft, parsed.help, name)) continue;
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            parsed.error = "unknown option " + std::string(name);
            return parsed;
        }
        if (!value) {
            if (i + 1 == args.size()) {
                parsed.error = std::string(name) + " needs a value";
                return parsed;
            }
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes; advancing i keeps it from being read as an option.
            value = args[++i];
        }
        parsed.error = option->second(draft, *value);
        if (!parsed.error.empty()) return parsed;
    }
    parsed.error = resolveLink(draft);
    // On the early returns above, the options keep their defaults, so callers should look at help
    // and error first.
    parsed.options = std::move(draft.options);
    return parsed;
}

// The defaults 2000 and 6000 repeat those in EngineSettings and have to be changed together with
// them.
std::string_view usageText() {
    return "usage: modemsim [options]\n"
           "A Hayes modem (echo on, verbose results) on a pseudo-terminal. The first line\n"
           "on stdout is \"PTY /dev/pts/N\"; then one line per event.\n"
           "\n"
           "  --link PATH             symlink PATH to the pty while running (e.g. <program folder>/COM2)\n"
           "  --link-dir DIR --com N  the same for DIR/COMN\n"
           "  --dial OUTCOME          what a dial gets: busy silence nocarrier noanswer nodialtone\n"
           "                          connect error voice ask (default silence; ask: wait for 'answer')\n"
           "  --dial-delay-ms N       time from dial to its result (default 2000)\n"
           "  --ring-interval-ms N    time between the rings of a burst (default 6000)\n"
           "  --transcript FILE       write every byte and event, time-stamped, to FILE\n"
           "  --control PATH          also take commands on a Unix socket at PATH\n"
           "  --no-stdin, --daemon    take no commands on stdin (and keep running at its EOF)\n"
           "  --plain                 event lines on stdout even when stdin is a terminal\n"
           "  -h, --help              this text\n"
           "\n"
           "Commands (stdin or socket, one per line, each answered 'ok' or 'error <why>'):\n"
           "  ring [N]  stop  answer OUTCOME  hangup  preset OUTCOME  say TEXT  raw HEX...\n"
           "  close  plug  replug  status  help  quit\n";
}

}  // namespace modemsim
