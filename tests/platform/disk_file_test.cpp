/*
 * Runs a Channel against real files, pipes and the kernel's full device, and checks both what it
 * hands back and which error number it raises. The file tests put bytes into a scratch directory
 * of their own, open them under a channel number and compare lines or characters; error_of turns a
 * failing call into its number, 0 meaning no error. The pipe tests share a fixture that holds the
 * writing end and answers the channel's wait hook, so a test decides whether a read waits on or
 * gives up. The tables of cases feed the parameterised tests, and the first member of a case
 * becomes part of the test's name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "platform/channel.h"
#include "platform/error_of.h"
#include "platform/scratch_dir.h"

namespace orbiline {
namespace {

using testing::error_of;
using testing::ScratchDir;
using namespace std::string_literals;

// Every line of the file, read the way the replay reads it: at_end, then read_line.
std::vector<std::string> lines_of(Channel& ch, int channel) {
    std::vector<std::string> lines;
    std::string line;
    // The end has to be asked for before each read: a read_line at the end is error 62, not an
    // empty line.
    while (!ch.at_end(channel)) {
        ch.read_line(channel, line);
        lines.push_back(line);
    }
    return lines;
}

struct LineCase {
    // Goes into the test name, where GoogleTest takes letters, digits and underscores and wants no
    // name twice.
    const char* what;
    // A std::string rather than a C string, so that a case can hold NUL bytes by way of the s
    // suffix.
    std::string bytes;
    std::vector<std::string> lines;
};

class DiskLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DiskLines, SplitAsTheFileConventionsSay) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(1, dir.write("replay.log", GetParam().bytes));
    EXPECT_EQ(lines_of(ch, 1), GetParam().lines);
    // Once at_end has said yes, a further read must fail; it may not repeat the last line or give
    // a blank one.
    EXPECT_EQ(error_of([&] {
                  std::string line;
                  ch.read_line(1, line);
              }),
              62);
}

// CR ends a line and takes at most one LF after it; LF ends a line alone; the byte 0x1a ends the
// input wherever it stands. So "A\r\r\nB\r\n" gives A, then an empty line because the second CR
// finds no text before it, then B; and "A\n\rB\r\n" gives an empty line too, since LF does not
// take a CR after it. The literals are broken after \x1a because a hex escape runs on over every
// hex digit that follows: unbroken, "\x1aB" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Conventions, DiskLines,
    ::testing::Values(LineCase{"cr_lf", "SONY01a\r\nSONY02b\r\n", {"SONY01a", "SONY02b"}},
                      LineCase{"cr_alone", "A\rB\r", {"A", "B"}},
                      LineCase{"cr_then_cr_lf", "A\r\r\nB\r\n", {"A", "", "B"}},
                      LineCase{"only_one_lf_taken", "A\r\n\nB\r\n", {"A", "", "B"}},
                      LineCase{"lf_alone", "A\nB\n", {"A", "B"}},
                      LineCase{"lf_then_cr", "A\n\rB\r\n", {"A", "", "B"}},
                      LineCase{"mixed_ends", "A\n\r\nB\rC\r\n", {"A", "", "B", "C"}},
                      LineCase{"nul_kept", "A\0B\r\n\0\r\n"s, {"A\0B"s, "\0"s}},
                      LineCase{"mark_in_the_middle",
                               "AB\r\nCD\x1a"
                               "EF\r\n",
                               {"AB", "CD"}},
                      LineCase{"mark_after_cr", "AB\r\x1a\nCD\r\n", {"AB"}},
                      LineCase{"mark_first",
                               "\x1a"
                               "AB\r\n",
                               {}},
                      LineCase{"last_line_without_cr", "AB\r\nlast", {"AB", "last"}},
                      LineCase{"empty_file", "", {}},
                      LineCase{"blank_lines", "\r\n\r\n", {"", ""}}),
    [](const auto& info) { return std::string(info.param.what); });

// The file is read in large blocks: line ends and the end mark must not care where a block ends.
struct BoundaryCase {
    const char* what;
    std::size_t before;  // characters before the interesting byte
    std::string tail;
    std::string first_tail;         // what the first line holds after the characters before
    std::vector<std::string> rest;  // the lines after the first
};

class BlockBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// The characters before the interesting byte are lines of 1000 (998 and CR LF) and the start
// of the first line that matters.
TEST_P(BlockBoundary, DoesNotMatter) {
    const BoundaryCase& c = GetParam();
    const std::string filler = std::string(998, 'x') + "\r\n";
    // One byte less and one more move the interesting byte across the block's end, so it is met on
    // both sides and a pair such as CR LF is also split by it.
    for (std::size_t before : {c.before - 1, c.before, c.before + 1}) {
        // One filler line fewer than would fit, so that start is 1000 to 1999 characters long and
        // never empty. For before = 65535 that is 64 full lines and 1535 characters. A before
        // under 1000 would make this unsigned subtraction wrap round.
        const std::size_t full = before / filler.size() - 1;
        const std::string start(before - full * filler.size(), 'x');
        std::string bytes;
        for (std::size_t i = 0; i < full; ++i) bytes += filler;
        ScratchDir dir;
        Channel ch;
        ch.open_input(1, dir.write("f", bytes + start + c.tail));
        std::vector<std::string> lines = lines_of(ch, 1);
        // Has to stop the test here, as lines[full] and the iterator below would otherwise reach
        // past the vector.
        ASSERT_GT(lines.size(), full);
        EXPECT_EQ(lines[full], start + c.first_tail) << before;
        EXPECT_EQ(std::vector<std::string>(lines.begin() + full + 1, lines.end()), c.rest)
            << before;
    }
}

// A before of 65535 puts CR on the last byte of the first 65536 and LF on the first byte after it.
// For the cases with 65536 the same split comes from the round with one byte less.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockBoundary,
                         ::testing::Values(BoundaryCase{"cr_lf", 65535, "\r\nB\r\n", "", {"B"}},
                                           BoundaryCase{"lf_cr", 65536, "\n\rB\r\n", "", {"", "B"}},
                                           BoundaryCase{"mark",
                                                        65536,
                                                        "\x1a"
                                                        "B\r\n",
                                                        "",
                                                        {}},
                                           BoundaryCase{"nul",
                                                        65536,
                                                        "\0"s
                                                        "\r\nB",
                                                        "\0"s,
                                                        {"B"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A line of exactly kMaxLineLength is kept whole. The longer ones come back as empty lines, so the
// count of lines stays right and "next" is still found after 10 MiB; the last one has no line end
// and must finish at the end of the file.
TEST(DiskLines, PassesOverALineTooLongToKeepAndGoesOn) {
    ScratchDir dir;
    const std::string longest(Channel::kMaxLineLength, 'S');
    const std::string big(10 * 1024 * 1024, 'S');
    Channel ch;
    ch.open_input(1, dir.write("big", longest + "\r\n" + big + "\nnext\r\n" + big + "x"));
    EXPECT_EQ(lines_of(ch, 1), (std::vector<std::string>{longest, "", "next", ""}));
}

TEST(DiskLines, ReusesTheCallersStorage) {
    ScratchDir dir;
    std::string bytes = std::string(200, 'a') + "\r\n";
    for (int i = 0; i < 500; ++i) bytes += "SONY01 line " + std::to_string(i) + "\r\n";
    Channel ch;
    ch.open_input(1, dir.write("f", bytes));
    std::string line;
    // The first line, of 200 characters, is longer than all that follow, so no later line needs
    // more room. A new address or capacity would then mean that read_line replaced the string
    // instead of refilling it.
    ch.read_line(1, line);
    const char* storage = line.data();
    const std::size_t capacity = line.capacity();
    while (!ch.at_end(1)) {
        ch.read_line(1, line);
        ASSERT_EQ(line.data(), storage) << line;
        ASSERT_EQ(line.capacity(), capacity);
    }
}

TEST(DiskChars, ReadsExactlyWithoutConversion) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(1, dir.write("f",
                               "A\r\n\0B\x1a"
                               "C"s));
    // CR, LF and NUL count as characters like any other: the five are A, CR, LF, NUL and B. The
    // 0x1a after them still ends the input, so C is never reached.
    EXPECT_EQ(ch.read_chars(1, 5), "A\r\n\0B"s);
    EXPECT_TRUE(ch.at_end(1));
    EXPECT_EQ(error_of([&] { ch.read_chars(1, 1); }), 62);
}

TEST(DiskChars, ShortOfTheCountIsPastTheEnd) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(1, dir.write("f", "AB"));
    // Two characters are there and three are asked for: at a real end this is an error, whereas a
    // wait given up returns the shorter text, as the case "chars" below shows.
    EXPECT_EQ(error_of([&] { ch.read_chars(1, 3); }), 62);
}

// A pipe as the replay file, the test holding its writing end, so that reads wait for what it
// writes; the hook gives up every wait while give_up_ is set.
class PipeInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds_), 0);
        ch_.set_wait_hook([this] {
            ++hooks_;
            return give_up_ ? WaitAnswer::give_up : WaitAnswer::wait_on;
        });
        // Opens the pipe's reading end by its descriptor number, so the channel takes it by name
        // like a file.
        ch_.open_input(1, "/dev/fd/" + std::to_string(fds_[0]));
    }
    void TearDown() override {
        for (int fd : fds_) ::close(fd);
    }
    void send(std::string_view text) {
        // The texts are far smaller than a pipe's buffer, so the write neither blocks nor comes up
        // short.
        ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    Channel ch_;
    int fds_[2] = {-1, -1};
    // Counts how often the channel has asked the hook whether to go on waiting.
    int hooks_ = 0;
    bool give_up_ = false;
};

std::string said(Channel::ReadResult r) {
    return r == Channel::ReadResult::cut_short ? "cut" : "done";
}

struct CutCase {
    const char* name;
    std::string sent;  // before the operation, which then waits for more
    // Returns the result and whatever the call handed out as one string, so that a single
    // comparison covers both.
    std::function<std::string(Channel&)> operation;
    std::string outcome;
};

// PipeInput is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would add a second Test base.
class WaitCutShort : public PipeInput, public ::testing::WithParamInterface<CutCase> {};

// The hook's give_up ends the wait at once and the operation says so; what it took stays taken,
// and once the hook waits on again the channel goes on from there.
TEST_P(WaitCutShort, ComesBackAsTheResultAndTheChannelGoesOn) {
    send(GetParam().sent);
    give_up_ = true;
    EXPECT_EQ(GetParam().operation(ch_), GetParam().outcome);
    EXPECT_EQ(hooks_, 1) << "after a give_up no wait of the operation asks again";
    give_up_ = false;
    send("Y01\r\n");
    std::string line;
    EXPECT_EQ(ch_.read_line(1, line), Channel::ReadResult::done);
    // In the case "half_a_line" SON was taken by the call that was cut, so the next line is Y01
    // and not SONY01.
    EXPECT_EQ(line, "Y01");
}

std::string state_name(Channel::InputState s) {
    // Without a default label a compiler can warn when a state is added to the enum and not named
    // here.
    switch (s) {
        case Channel::InputState::more:
            return "more";
        case Channel::InputState::ended:
            return "ended";
        case Channel::InputState::cut_short:
            return "cut";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(
    Operations, WaitCutShort,
    ::testing::Values(
        CutCase{"look_ahead", "", [](Channel& ch) { return state_name(ch.input_state(1)); }, "cut"},
        CutCase{"half_a_line", "SON",
                [](Channel& ch) {
                    // Filled beforehand to show that a cut read empties the caller's line; neither
                    // the old text nor the half line SON is left in it.
                    std::string line = "before";
                    return said(ch.read_line(1, line)) + ":" + line;
                },
                "cut:"},
        CutCase{"line_feed", "", [](Channel& ch) { return said(ch.skip_line_feed(1)); }, "cut"},
        CutCase{"chars", "AB", [](Channel& ch) { return ch.read_chars(1, 5); }, "AB"},
        CutCase{"fields", "a,b",
                [](Channel& ch) {
                    using Kind = Channel::FieldKind;
                    const std::array<Kind, 3> kinds{Kind::Text, Kind::Text, Kind::Text};
                    // The comma completes a. The field b has no separator yet and is handed over
                    // as far as it came, and the third stays empty, which gives "cut:a|b|".
                    std::array<Channel::FieldItem, 3> items;
                    const std::string r = said(ch.read_fields(1, kinds, items));
                    return r + ":" + items[0].text + "|" + items[1].text + "|" + items[2].text;
                },
                "cut:a|b|"}),
    [](const auto& info) { return std::string(info.param.name); });

// The input's end is not a cut: with the writing end closed the pipe has ended.
TEST_F(PipeInput, TheEndIsNoCut) {
    send("A\r\n");
    ::close(fds_[1]);
    // Keeps TearDown from closing a number that may by then belong to another file; close(-1)
    // merely fails.
    fds_[1] = -1;
    std::string line;
    EXPECT_EQ(ch_.input_state(1), Channel::InputState::more);
    EXPECT_EQ(ch_.read_line(1, line), Channel::ReadResult::done);
    EXPECT_EQ(ch_.input_state(1), Channel::InputState::ended);
}

TEST(DiskOutput, EveryWriteIsOnDiskBeforeClosing) {
    ScratchDir dir;
    Channel ch;
    ch.open_output(2, dir.file("log"));
    ch.write_line(2, "SONY01 first");
    // Read while the channel is still open, so text held back in a buffer until close would be
    // missing.
    EXPECT_EQ(dir.read("log"), "SONY01 first\r\n");
    ch.write_text(2, "no end");
    ch.write_line(2, "");
    EXPECT_EQ(dir.read("log"), "SONY01 first\r\nno end\r\n");
    ch.close(2);
    EXPECT_EQ(dir.read("log"), "SONY01 first\r\nno end\r\n");
}

TEST(DiskOutput, EmptiesAnExistingFileAndReadsBackAsLines) {
    ScratchDir dir;
    dir.write("log", "old contents that must go\r\n");
    Channel ch;
    ch.open_output(2, dir.file("log"));
    ch.write_line(2, "one");
    ch.write_line(2, "two\nwith lf");
    ch.close(2);
    EXPECT_EQ(dir.read("log"), "one\r\ntwo\nwith lf\r\n");
    ch.open_input(1, dir.file("log"));
    // An LF inside the text is written unchanged, and reading takes it for a line end: two lines
    // written come back as three.
    EXPECT_EQ(lines_of(ch, 1), (std::vector<std::string>{"one", "two", "with lf"}));
}

// /dev/full is relied on only while it is the kernel's full device (character device 1, 7): a
// regular file under that name, as a careless program run as root can leave it, takes every
// write. It is opened without O_CREAT, checked through that descriptor, and the channel opens
// the same device through it, so that nothing can be created or emptied under the name.
int open_full_device() {
    // The caller owns the descriptor that is returned and has to close it; on -1 there is nothing
    // to close.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) == 1 &&
        ::minor(st.st_rdev) == 7)
        return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

TEST(DiskOutput, AFullDiskIsError61) {
    const int full = open_full_device();
    if (full < 0) GTEST_SKIP() << "/dev/full is not the full device here";
    Channel ch;
    ch.open_output(2, "/proc/self/fd/" + std::to_string(full));
    EXPECT_EQ(error_of([&] { ch.write_line(2, "SONY01"); }), 61);
    ch.close_all();
    ::close(full);
}

TEST(DiskOutput, APipeWithoutReaderIsAnErrorNotTheEnd) {
    ScratchDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader must exist before the channel opens the FIFO for writing, and O_NONBLOCK lets this
    // open return without waiting for a writer.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Channel ch;
    ch.open_output(3, fifo);
    ::close(reader);
    // Writing to a pipe with no reader raises SIGPIPE, which by default ends the process, so
    // getting a number here also shows that the signal did no such thing.
    EXPECT_EQ(error_of([&] { ch.write_line(3, "comment"); }), 57);
}

struct OpenCase {
    const char* what;
    bool output;
    std::string name;  // below the scratch directory unless it starts with '/' or is empty
    int error;
};

class OpenErrors : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenErrors, NameTheFault) {
    const OpenCase& c = GetParam();
    ScratchDir dir;
    dir.write("plain", "x");
    std::filesystem::create_directory(dir.path() / "sub");
    // An empty name is passed on as it is; put below the scratch directory it would no longer be
    // empty.
    const std::string path = c.name.empty() || c.name[0] == '/' ? c.name : dir.file(c.name);
    Channel ch;
    EXPECT_EQ(error_of([&] { c.output ? ch.open_output(1, path) : ch.open_input(1, path); }),
              c.error);
    EXPECT_FALSE(ch.is_open(1));
}

// "subWAYPOI.DAT" has no slash, so although sub exists this is a missing file, 53, and not a
// missing directory, 76. The file plain does exist, so a name cut off at its NUL would open it
// instead of giving 64.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenErrors,
    ::testing::Values(OpenCase{"missing_file", false, "WAYPOI.DAT", 53},
                      OpenCase{"glued_prefix", false, "subWAYPOI.DAT", 53},
                      OpenCase{"directory_for_reading", false, "sub", 75},
                      OpenCase{"directory_for_writing", true, "sub", 75},
                      OpenCase{"missing_directory", true, "nodir/LOG.DAT", 76},
                      OpenCase{"file_as_directory_writing", true, "plain/LOG.DAT", 76},
                      OpenCase{"file_as_directory_reading", false, "plain/WAYPOI.DAT", 76},
                      OpenCase{"empty_name_reading", false, "", 64},
                      OpenCase{"empty_name_writing", true, "", 64},
                      OpenCase{"nul_in_name", false, "plain\0x"s, 64},
                      OpenCase{"name_too_long", true, std::string(5000, 'n'), 64}),
    [](const auto& info) { return std::string(info.param.what); });

// The error number of op as an ordinary user sees it: run in a child without root's rights
// when the tests run as root.
int error_as_user(const std::function<void()>& op) {
    if (::geteuid() != 0) return error_of(op);
    pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: once the user is no longer root, setgid would be refused. Status
        // 255 reports that the change failed, and _exit leaves without running the exit handlers
        // and buffers copied from the parent.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
        ::_exit(error_of(op));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status carries eight bits, enough for the numbers expected here; a child ended by a
    // signal gives -1, which matches none of them.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OpenErrors, ProtectedFilesAre70) {
    ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    // The directory's mode lets others pass through it, so the refusal comes from the file's own
    // mode.
    const std::string path = dir.write("locked", "x");
    ::chmod(path.c_str(), 0);
    Channel ch;
    EXPECT_EQ(error_as_user([&] { ch.open_input(1, path); }), 70);
    EXPECT_EQ(error_as_user([&] { ch.open_output(2, path); }), 70);
    EXPECT_EQ(error_as_user([&] { ch.open_output(2, dir.file("new")); }), 70)
        << "a directory the user may not write";
}

TEST(ChannelNumbers, ClosedOrUnknownChannelsAre52) {
    ScratchDir dir;
    Channel ch;
    std::string line;
    EXPECT_EQ(error_of([&] { ch.at_end(1); }), 52);
    EXPECT_EQ(error_of([&] { ch.read_line(4, line); }), 52);
    EXPECT_EQ(error_of([&] { ch.write_line(2, "x"); }), 52);
    EXPECT_EQ(error_of([&] { ch.open_input(0, dir.write("f", "x")); }), 52);
    EXPECT_EQ(error_of([&] { ch.open_output(5, dir.file("g")); }), 52);
    // A number out of range is an error even for close, unlike a valid number that is merely
    // closed.
    EXPECT_EQ(error_of([&] { ch.close(5); }), 52);
    EXPECT_EQ(error_of([&] { ch.close(3); }), 0) << "closing a closed channel is harmless";
}

TEST(ChannelNumbers, EachChannelIsUsedOnlyTheWayItWasOpened) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(1, dir.write("in", "A\r\n"));
    ch.open_output(2, dir.file("out"));
    std::string line;
    EXPECT_EQ(error_of([&] { ch.write_text(1, "x"); }), 52);
    EXPECT_EQ(error_of([&] { ch.read_line(2, line); }), 52);
    EXPECT_EQ(error_of([&] { ch.open_input(1, dir.file("in")); }), 55);
    // The refused calls, the second open among them, must leave channel 1 with its file and its
    // place in it.
    ch.read_line(1, line);
    EXPECT_EQ(line, "A");
}

TEST(ChannelNumbers, CloseAllClosesEveryOne) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(1, dir.write("in", "A"));
    ch.open_output(2, dir.file("log"));
    ch.open_output(3, dir.file("comment"));
    ch.close_all();
    for (int n = 1; n <= Channel::kChannels; ++n) EXPECT_FALSE(ch.is_open(n)) << n;
    ch.open_input(1, dir.file("log"));  // the numbers are free again
    // Nothing was written to log, so it is at its end at once; the unread A of the first file
    // would show here if channel 1 still held it.
    EXPECT_TRUE(ch.at_end(1));
}

}  // namespace
}  // namespace orbiline
