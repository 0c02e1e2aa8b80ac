// The built simulator on a real pty, driven the way Zonbel and a tester use it.

#include "pty_peer.hpp"
#include "sim_process.hpp"
#include "wait_read.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace modemsim::testing_support {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives no lines, and a last line without a newline still counts.
std::vector<std::string> readLines(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Empty text is refused first because all_of is true of an empty range. The cast is needed since
// isdigit is undefined for a negative char.
bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// "12.345 TAG detail" with the time cut off: "TAG detail"; empty when the line
// has no such time stamp or no upper-case tag after it.
std::string withoutTime(std::string_view line) {
    // The stamp needs exactly three decimals: in "12.345 TAG" the dot is at 2 and the space at 6,
    // which is 2 + 4. A line without a space fails the same comparison.
    const auto dot = line.find('.');
    const auto space = line.find(' ');
    if (dot == std::string_view::npos || space != dot + 4) return {};
    if (!isDigits(line.substr(0, dot)) || !isDigits(line.substr(dot + 1, 3))) return {};
    const auto rest = line.substr(space + 1);
    const auto tag = rest.substr(0, rest.find(' '));
    // Two spaces after the stamp would make the tag empty, which all_of alone would accept.
    if (tag.empty() || !std::all_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return {};
    return std::string(rest);
}

// Compares the whole entry after the time, so "RING" is not satisfied by "RING 3/3".
bool hasEntry(const std::vector<std::string>& lines, std::string_view entry) {
    return std::any_of(lines.begin(), lines.end(),
                       [entry](const std::string& line) { return withoutTime(line) == entry; });
}

// A control client on the simulator's Unix socket.
class ControlClient {
public:
    explicit ControlClient(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte less than the field is copied into a zeroed address, so the path stays
        // terminated; a longer path would be cut short.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
            ::close(fd_);
            // Marks the client as not connected and keeps the destructor from closing the same
            // descriptor twice.
            fd_ = -1;
        }
    }
    ~ControlClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;
    bool connected() const { return fd_ >= 0; }

    // Sends one command line and returns its reply line.
    std::string ask(const std::string& line) {
        // The newline ends the command for the simulator. A failed write or wait returns an empty
        // reply, which matches neither "ok" nor "error " in the tests.
        const auto text = line + "\n";
        if (::write(fd_, text.data(), text.size()) < 0) return {};
        // A reply may arrive in several pieces, so the wait lasts until the buffer holds a whole
        // line.
        if (!readUntil(fd_, buffer_,
                       [](const std::string& got) { return got.find('\n') != std::string::npos; })) {
            return {};
        }
        const auto end = buffer_.find('\n');
        auto reply = buffer_.substr(0, end);
        // Takes the newline away with the reply; bytes after it stay in the buffer for the next
        // call.
        buffer_.erase(0, end + 1);
        return reply;
    }

private:
    int fd_;
    std::string buffer_;
};

// Gives each test a new folder for its links, sockets and transcripts, so that tests cannot meet
// each other's files, and removes it with all it holds afterwards.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be an array that can be
        // changed and not a pointer to a literal.
        char pattern[] = "/tmp/modemsim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Adds short ring and dial times to the test's own options, so that three rings take a
    // fraction of a second. The check on the pty path is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    std::unique_ptr<SimProcess> start(std::vector<std::string> args) {
        args.insert(args.end(), {"--ring-interval-ms", "50", "--dial-delay-ms", "100"});
        auto sim = std::make_unique<SimProcess>(args);
        EXPECT_TRUE(sim->ptyPath().starts_with("/dev/pts/"))
            << "first line: " << (sim->lines().empty() ? "" : sim->lines()[0]);
        return sim;
    }

    fs::path dir_;
};

TEST_F(EndToEnd, EchoesAtAndAnswersOkAcrossReopens) {
    auto sim = start({});
    {
        PtyPeer port(sim->ptyPath());
        ASSERT_TRUE(port.isOpen());
        port.send("AT\r");
        // The echo "AT\r" runs straight into the reply "\r\nOK\r\n", hence the two CRs in a row.
        EXPECT_TRUE(port.waitFor("AT\r\r\nOK\r\n")) << port.received();
        EXPECT_NE(sim->waitForLine("RX \"AT\\r\""), "");
        EXPECT_NE(sim->waitForLine("CMD AT"), "");
    }
    // The program closing and opening the port again must find the modem still there.
    PtyPeer again(sim->ptyPath());
    again.send("ATZ\r");
    EXPECT_TRUE(again.waitFor("ATZ\r\r\nOK\r\n")) << again.received();
}

TEST_F(EndToEnd, RingBurstReachesTheProgram) {
    auto sim = start({});
    PtyPeer port(sim->ptyPath());
    sim->command("ring 3");
    EXPECT_TRUE(port.waitForCount("\r\nRING\r\n", 3)) << port.received();
    EXPECT_NE(sim->waitForLine("RING 3/3"), "");
    // The exact comparison also shows that the port got nothing besides the three rings, such as
    // an echo of the command.
    EXPECT_EQ(port.received(), "\r\nRING\r\n\r\nRING\r\n\r\nRING\r\n");
}

TEST_F(EndToEnd, DialIsReportedAndAbandonedByCr) {
    auto sim = start({});
    PtyPeer port(sim->ptyPath());
    port.send("ATDT853-1212,,,,,,,999-1405\r");
    // The dial must be under way before the next CR is sent, or that CR would not be the one that
    // abandons it.
    EXPECT_NE(sim->waitForLine("DIAL 853-1212,,,,,,,999-1405"), "");
    port.send("\r");
    // Just one CR stands between the number and the reply's CR LF: the CR that abandons the dial
    // is not echoed.
    EXPECT_TRUE(port.waitFor("ATDT853-1212,,,,,,,999-1405\r\r\nNO CARRIER\r\n")) << port.received();
    EXPECT_NE(sim->waitForLine("CANCEL"), "");
}

TEST_F(EndToEnd, LinkAndTranscriptLastAsLongAsTheSimulator) {
    const auto link = dir_ / "COM2";
    const auto transcript = dir_ / "transcript.log";
    auto sim = start({"--link", link.string(), "--transcript", transcript.string(), "--dial", "busy"});
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), sim->ptyPath());

    PtyPeer port(link.string());
    port.send("AT\r");
    ASSERT_TRUE(port.waitFor("OK\r\n"));
    port.send("ATDT555,,,,123\r");
    ASSERT_TRUE(port.waitFor("\r\nBUSY\r\n"));
    sim->command("ring");
    ASSERT_TRUE(port.waitFor("\r\nRING\r\n"));
    sim->command("quit");
    EXPECT_EQ(sim->waitForExit(), 0);
    // Looks at the link itself. Following it would also report "not there" for a link left behind
    // that leads to a vanished pty.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    // Read after the simulator has exited, so that the last entry, "EXIT quit", is already in the
    // file.
    const auto lines = readLines(transcript);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(withoutTime(lines.front()), "PTY " + sim->ptyPath());
    for (const auto& line : lines) EXPECT_NE(withoutTime(line), "") << line;
    // The raw strings hold a backslash and a letter, as the transcript writes control bytes in
    // escaped form, not as the bytes themselves.
    for (const auto* entry : {R"(RX "AT\r")", R"(TX "AT\r\r\nOK\r\n")", "CMD ATDT555,,,,123",
                              "DIAL 555,,,,123", R"(TX "\r\nBUSY\r\n")", "CTL ring", "RING", "EXIT quit"}) {
        EXPECT_TRUE(hasEntry(lines, entry)) << entry;
    }
}

TEST_F(EndToEnd, SigtermReplacesNoStaleLinkBehind) {
    const auto link = dir_ / "COM7";
    // The link is dangling before the start; the simulator has to replace it, and the folder and
    // number options together must lead to the same name, COM7.
    fs::create_symlink("/dev/pts/nonexistent", link);
    auto sim = start({"--link-dir", dir_.string(), "--com", "7"});
    EXPECT_EQ(fs::read_symlink(link), sim->ptyPath());
    ASSERT_EQ(::kill(sim->pid(), SIGTERM), 0);
    EXPECT_EQ(sim->waitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(EndToEnd, RefusesToReplaceAFileThatIsNoSymlink) {
    const auto port = dir_ / "COM2";
    std::ofstream(port) << "not a link";
    // Started directly because the fixture's helper expects a pty path, and here the simulator
    // must end without giving one.
    SimProcess sim({"--link", port.string()});
    EXPECT_EQ(sim.ptyPath(), "");
    EXPECT_NE(sim.waitForExit(), 0);
    // The file must still hold its own text, which shows that it was neither replaced nor written
    // through.
    EXPECT_EQ(readLines(port), std::vector<std::string>{"not a link"});
}

TEST_F(EndToEnd, ControlSocketAnswersLiveAndServesClientsInTurn) {
    const auto socket = dir_ / "control";
    auto sim = start({"--control", socket.string(), "--dial", "ask", "--no-stdin"});
    sim->closeStdin();  // with --no-stdin this must not end the simulator
    PtyPeer port(sim->ptyPath());
    port.send("ATDT555\r");
    // Waits for the dial to be reported, since the status and the answer below depend on one being
    // in progress.
    ASSERT_NE(sim->waitForLine("DIAL 555"), "");
    {
        ControlClient first(socket);
        ASSERT_TRUE(first.connected());
        EXPECT_TRUE(
            first.ask("status").starts_with("ok state=dialing ringing=no dial=ask last-dial=\"555\""));
        EXPECT_EQ(first.ask("answer busy"), "ok");
        EXPECT_TRUE(port.waitFor("ATDT555\r\r\nBUSY\r\n")) << port.received();
        // The first answer ended the dial, so the same command now has nothing to answer and is
        // refused.
        EXPECT_TRUE(first.ask("answer busy").starts_with("error "));
    }
    // The first client's connection closed with the block above, and the simulator must go on to
    // serve a new one.
    ControlClient second(socket);
    ASSERT_TRUE(second.connected());
    EXPECT_TRUE(second.ask("status").starts_with("ok state=command"));
    EXPECT_EQ(second.ask("ring 2"), "ok");
    EXPECT_TRUE(port.waitForCount("\r\nRING\r\n", 2));
    EXPECT_TRUE(second.ask("bogus").starts_with("error "));
    // The reply to quit must still reach the client before the simulator ends and removes its
    // socket.
    EXPECT_EQ(second.ask("quit"), "ok");
    EXPECT_EQ(sim->waitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(socket)));
}

TEST_F(EndToEnd, CloseHangsUpThePort) {
    auto sim = start({});
    PtyPeer port(sim->ptyPath());
    sim->command("close");
    EXPECT_TRUE(port.waitForHangup());
    EXPECT_NE(sim->waitForLine("CLOSE"), "");
    sim->command("ring");
    // Closing the pty does not end the simulator: it still takes commands and refuses a ring.
    // Comparing the returned line in full shows that it is the bare reply, without a time stamp.
    EXPECT_EQ(sim->waitForLine("error the pty is closed"), "error the pty is closed");
}

// Every result code a modem gives at the end of a dial, preset and given live; after CONNECT
// the far end hangs up so that the modem is back in command mode for the next dial.
TEST_F(EndToEnd, PlaysEveryResultCodeAsTheAnswerToADial) {
    const std::pair<std::string, std::string> outcomes[] = {
        {"busy", "BUSY"},   {"nocarrier", "NO CARRIER"}, {"noanswer", "NO ANSWER"},
        {"nodialtone", "NO DIALTONE"}, {"voice", "VOICE"}, {"error", "ERROR"},
        {"connect", "CONNECT"},
    };
    auto sim = start({});
    PtyPeer port(sim->ptyPath());
    int dials = 0;
    for (const bool live : {false, true}) {
        for (const auto& [name, code] : outcomes) {
            SCOPED_TRACE(name + (live ? " live" : " preset"));
            // The reply awaited below reads alike in each round, so the mark, taken before the
            // command is sent, keeps an earlier round's line from satisfying the wait.
            const auto mark = sim->mark();
            sim->command("preset " + (live ? std::string("ask") : name));
            ASSERT_NE(sim->waitForLine("ok later dials get", mark), "");
            // Each dial gets a number of its own, from 5550101 to 5550114 over two passes of seven
            // outcomes, so that a wait on the port cannot match the answer to an earlier dial.
            const auto number = std::to_string(5550100 + ++dials);
            port.send("ATDT" + number + "\r");
            // A live answer is refused when no dial is waiting for one, so it is sent after the
            // dial has been reported.
            if (live) {
                ASSERT_NE(sim->waitForLine("DIAL " + number), "");
                sim->command("answer " + name);
            }
            ASSERT_TRUE(port.waitFor("ATDT" + number + "\r\r\n" + code + "\r\n")) << port.received();
            if (code != "CONNECT") continue;
            sim->command("hangup");
            ASSERT_TRUE(port.waitFor(number + "\r\r\nCONNECT\r\n\r\nNO CARRIER\r\n")) << port.received();
        }
    }
}

// Unplugged and plugged in again: the pty goes, a new one comes, and the link follows it;
// the modem comes back with no memory of the dial it had going.
TEST_F(EndToEnd, CloseAndPlugGiveANewPtyBehindTheSameLink) {
    const auto link = dir_ / "COM2";
    auto sim = start({"--link", link.string(), "--dial", "silence"});
    PtyPeer first(link.string());
    // With the silence preset this dial stays unanswered, so it is still going when the modem is
    // unplugged.
    first.send("ATDT555\r");
    ASSERT_NE(sim->waitForLine("DIAL 555"), "");

    sim->command("close");
    EXPECT_TRUE(first.waitForHangup());
    ASSERT_NE(sim->waitForLine("CLOSE"), "");
    // The first check looks at the link itself and the second follows it: together they show a
    // link that is kept but leads nowhere.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(link)) << "the link leads nowhere while the modem is unplugged";
    sim->command("status");
    // The state is "command" and no longer "dialing", so the pending dial went with the closed
    // pty.
    EXPECT_NE(sim->waitForLine("state=command ringing=no"), "");

    sim->command("plug");
    const auto plugged = sim->waitForLine("PLUG /dev/pts/");
    ASSERT_NE(plugged, "");
    // Cuts off the time stamp and tag, leaving the path to compare with the link and the reply.
    const auto newPty = plugged.substr(plugged.find("/dev/pts/"));
    EXPECT_EQ(fs::read_symlink(link), newPty);
    EXPECT_NE(sim->waitForLine("ok " + newPty), "");
    PtyPeer second(link.string());
    second.send("AT\r");
    EXPECT_TRUE(second.waitFor("AT\r\r\nOK\r\n")) << second.received();
    // Plugging in an open modem is refused and must not move the link to another pty.
    sim->command("plug");
    EXPECT_NE(sim->waitForLine("error the pty is open"), "");
    EXPECT_EQ(fs::read_symlink(link), newPty);

    // The log already holds a PLUG line from the first plug; without the mark the wait below could
    // return that one and compare the link with the old pty.
    const auto mark = sim->mark();
    sim->command("replug");
    EXPECT_TRUE(second.waitForHangup());
    const auto replugged = sim->waitForLine("PLUG /dev/pts/", mark);
    ASSERT_NE(replugged, "");
    EXPECT_EQ(fs::read_symlink(link), replugged.substr(replugged.find("/dev/pts/")));
    PtyPeer third(link.string());
    third.send("AT\r");
    EXPECT_TRUE(third.waitFor("AT\r\r\nOK\r\n")) << third.received();
    sim->command("quit");
    EXPECT_EQ(sim->waitForExit(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// The counterpart of the --no-stdin case: without that option the end of input is an orderly quit
// with exit code 0.
TEST_F(EndToEnd, EndOfStdinEndsTheSimulator) {
    auto sim = start({});
    sim->closeStdin();
    EXPECT_EQ(sim->waitForExit(), 0);
    EXPECT_NE(sim->waitForLine("EXIT end of stdin"), "");
}

}  // namespace
}  // namespace modemsim::testing_support
