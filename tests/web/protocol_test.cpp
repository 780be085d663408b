// The web server's small parts: frames, keys, the fix document, the listening address, the key
// kept for the user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "hosts/web_protocol.h"
#include "hosts/web_start.h"
#include "support/files.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

// A frame to a page that shows nothing yet holds every row; later ones the span that changed.
TEST(WebFrame, FullThenOnlyTheChangedRows) {
    WebFrame frame;
    frame.number = 1;
    frame.fix_stamp_ms = 1234.5;
    frame.plane[5] = 0x80;
    WebFrameBytes out;
    // A null first argument stands for a page that has nothing yet, and it forces the largest
    // frame.
    ASSERT_EQ(encode_web_frame(nullptr, frame, out), kWebFrameMax);
    EXPECT_EQ(out[0], 'F');
    // Byte 1 is the first row sent and byte 2 the number of rows, here 0 and the full height.
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], kScreenHeight);
    double stamp = 0;
    // The stamp takes bytes 8 to 15. It is copied out because a byte buffer need not be aligned
    // for a double; 1234.5 has an exact binary form, so equality is fair.
    std::memcpy(&stamp, &out[8], sizeof stamp);
    EXPECT_EQ(stamp, 1234.5);
    EXPECT_EQ(out[kWebFrameHead + 5], 0x80);

    // A copy, so the changes below do not reach what the page is taken to show.
    const auto shown = frame.plane;
    frame.plane[10 * kBytesPerRow + 3] = 1;
    frame.plane[12 * kBytesPerRow + 79] = 2;
    frame.cursor_row = 2, frame.cursor_col = 9;
    // Rows 10 and 12 differ and row 11 does not, but a frame carries one unbroken span, so three
    // rows are sent.
    ASSERT_EQ(encode_web_frame(shown.data(), frame, out), kWebFrameHead + 3 * kBytesPerRow);
    EXPECT_EQ(out[1], 10);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 2);
    EXPECT_EQ(out[4], 9);
    EXPECT_EQ(out[kWebFrameHead + 3], 1);
    // Row 12 is the third row of the span, so its byte 79 lies two rows past the head.
    EXPECT_EQ(out[kWebFrameHead + 2 * kBytesPerRow + 79], 2);

    // nothing changed: the head alone, for the cursor and the stamp
    ASSERT_EQ(encode_web_frame(frame.plane.data(), frame, out), kWebFrameHead);
    EXPECT_EQ(out[2], 0);
}

TEST(WebKeys, NamesAndCharacters) {
    struct Case {
        const char* message;
        bool taken;
        Key key;
    };
    // Names must match exactly, in case and length, so enter and F1 with a blank are refused. A
    // typed character is c followed by exactly one printable character: ce is e, while cab and the
    // control characters 0A and 7F are not taken.
    const Case cases[] = {
        {"F1", true, Key::function(1)},
        {"F10", true, Key::function(10)},
        {"F11", false, {}},
        {"F0", false, {}},
        {"Enter", true, Key::character(13)},
        {"Backspace", true, Key::character(8)},
        {"Esc", true, Key::character(27)},
        {"Up", true, Key::special(kScanUp)},
        {"ce", true, Key::character('e')},
        {"c ", true, Key::character(' ')},
        {"c\x7f", false, {}},
        {"c\n", false, {}},
        {"cab", false, {}},
        {"", false, {}},
        {"enter", false, {}},
        {"F1 ", false, {}},
    };
    for (const Case& c : cases) {
        Key key;
        EXPECT_EQ(web_key_of(c.message, key), c.taken) << c.message;
        // The key is compared only for accepted messages; nothing is asked of it after a refusal.
        if (c.taken) {
            EXPECT_EQ(key, c.key) << c.message;
        }
    }
}

TEST(WebFixJson, ValuesAndNulls) {
    WebFix fix;
    // A fix not yet shown still gives a complete document: its fields are there, with null for
    // values.
    auto before = nlohmann::json::parse(web_fix_json(fix));
    EXPECT_TRUE(before["fix"].is_null());
    EXPECT_TRUE(before["lat"].is_null());
    EXPECT_TRUE(before["time"].is_null());

    fix.shown = true;
    fix.has_time = true;
    fix.year = 2024, fix.month = 3, fix.day = 9, fix.hour = 7, fix.minute = 5, fix.second = 3.25;
    fix.has_position = true, fix.lat_deg = -33.5, fix.lon_deg = 151.25;
    fix.has_height = true, fix.height_m = 12.5;
    fix.has_speed = true, fix.speed_mps = 3;
    fix.kind = WebFixKind::three_d;
    fix.has_used = true, fix.satellites_used = 7, fix.satellites_in_view = 11;
    auto j = nlohmann::json::parse(web_fix_json(fix));
    // Parts are padded with zeros and the seconds carry three decimals, so 3.25 becomes 03.250.
    EXPECT_EQ(j["time"], "2024-03-09T07:05:03.250Z");
    EXPECT_EQ(j["lat"], -33.5);
    EXPECT_EQ(j["lon"], 151.25);
    EXPECT_EQ(j["height"], 12.5);
    EXPECT_EQ(j["speed"], 3.0);
    // The course was left unset, and it stays null although the fix around it is shown.
    EXPECT_TRUE(j["course"].is_null());
    EXPECT_EQ(j["fix"], "3d");
    EXPECT_EQ(j["satellites_used"], 7);
    EXPECT_EQ(j["satellites_in_view"], 11);
}

// Parsing and forming addresses only: nothing in this file listens or connects.
TEST(ServeAddress, Forms) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    };
    // A bare number is a port on loopback. In :::9000 the last colon separates the port, leaving
    // :: as the address. Of names only localhost is tried as acceptable; host.example is refused,
    // as is 1.2.3 with a part missing. Ports run from 0 to 65535, so 65536 is the first one too
    // high.
    const Case cases[] = {
        {"", true, "127.0.0.1", kDefaultServePort},
        {"8080", true, "127.0.0.1", 8080},
        {"0.0.0.0:8080", true, "0.0.0.0", 8080},
        {"192.168.1.20:80", true, "192.168.1.20", 80},
        {"[::1]:9000", true, "::1", 9000},
        {":::9000", true, "::", 9000},
        {"localhost:81", true, "127.0.0.1", 81},
        {"0", true, "127.0.0.1", 0},
        {"65536", false, "", 0},
        {"-1", false, "", 0},
        {"host.example:80", false, "", 0},
        {"1.2.3:80", false, "", 0},
        {"80a", false, "", 0},
        {"127.0.0.1:", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto where = parse_serve_address(c.text);
        // Fatal on a mismatch, since an empty result must not be dereferenced below.
        ASSERT_EQ(where.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(where->address, c.address) << c.text;
        EXPECT_EQ(where->port, c.port) << c.text;
    }
    EXPECT_TRUE(is_loopback_address("127.0.0.1"));
    EXPECT_TRUE(is_loopback_address("::1"));
    // These two mean every interface, so other machines could reach the server there.
    EXPECT_FALSE(is_loopback_address("0.0.0.0"));
    EXPECT_FALSE(is_loopback_address("::"));
}

TEST(SameSecret, ComparesWholeTexts) {
    EXPECT_TRUE(same_secret("abc", "abc"));
    EXPECT_FALSE(same_secret("abc", "abd"));
    // A text that is only the beginning of the other must not pass as equal.
    EXPECT_FALSE(same_secret("abc", "ab"));
    EXPECT_FALSE(same_secret("", "a"));
}

class KeptKey : public ::testing::Test {
  protected:
    // Points the state directory into the scratch directory, so the tests neither read nor replace
    // the user's own key. The state directory is not made here; kept_web_key has to create it.
    KeptKey() : dir_("web-key") {
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied into a string at once, because setenv may invalidate the pointer that getenv
        // returned.
        if (old) saved_ = old;
        ::setenv("XDG_STATE_HOME", (dir_.path() / "state").c_str(), 1);
    }
    ~KeptKey() override {
        if (saved_.empty())
            ::unsetenv("XDG_STATE_HOME");
        else
            ::setenv("XDG_STATE_HOME", saved_.c_str(), 1);
    }
    fs::path file() const { return dir_.path() / "state/orbiline/serve-key"; }
    testing::ScratchDirectory dir_;
    std::string saved_;
};

// Made once, mode 0600 in a directory of mode 0700, and the same key at the next start.
TEST_F(KeptKey, MadeOnceAndKept) {
    std::string why;
    const std::string key = kept_web_key(&why);
    ASSERT_EQ(key.size(), 32u) << why;
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The second call finds the file and must return its key instead of making another.
    EXPECT_EQ(kept_web_key(&why), key);
    ::unlink(file().c_str());
    EXPECT_NE(kept_web_key(&why), key);  // random, not derived from anything
}

// A key others may read, a link or a file of other content is refused, never followed or reused.
TEST_F(KeptKey, RefusesWhatIsNotTheUsersAlone) {
    std::string why;
    // Makes a good key first, so that the change of mode is the only thing wrong with the file.
    ASSERT_FALSE(kept_web_key(&why).empty());
    ASSERT_EQ(::chmod(file().c_str(), 0644), 0);
    EXPECT_TRUE(kept_web_key(&why).empty());
    // The message has to name the mode the file needs, so the user can put it right.
    EXPECT_NE(why.find("0600"), std::string::npos) << why;

    ::unlink(file().c_str());
    // The link's target does not exist. Had the link been followed while making a key, a file
    // would have appeared there, which the last check of this part rules out.
    const fs::path elsewhere = dir_.path() / "elsewhere";
    ASSERT_EQ(::symlink(elsewhere.c_str(), file().c_str()), 0);
    why.clear();
    EXPECT_TRUE(kept_web_key(&why).empty());
    EXPECT_FALSE(fs::exists(elsewhere));

    ::unlink(file().c_str());
    std::FILE* f = std::fopen(file().c_str(), "w");
    // This file gets mode 0600 below, so only its content can be the reason for the refusal.
    std::fputs("not a key\n", f);
    std::fclose(f);
    ::chmod(file().c_str(), 0600);
    EXPECT_TRUE(kept_web_key(&why).empty());
}

TEST(WebUrls, OnePerAddressWhenListeningOnAll) {
    const auto one = web_page_urls({"127.0.0.1", 8947}, "k");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "http://127.0.0.1:8947/?key=k");
    // An IPv6 address stands in brackets, because its colons would otherwise run into the one
    // before the port.
    EXPECT_EQ(web_page_urls({"::1", 80}, "k")[0], "http://[::1]:80/?key=k");
    const auto all = web_page_urls({"0.0.0.0", 8947}, "k");
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "http://127.0.0.1:8947/?key=k");  // loopback last
    for (const auto& url : all) EXPECT_EQ(url.find("0.0.0.0"), std::string::npos) << url;
}

TEST(QrCode, SquareOfHalfBlocks) {
    const std::string code = qr_code_text("http://192.168.1.20:8947/?key=0123456789abcdef");
    ASSERT_FALSE(code.empty());
    std::size_t lines = 0;
    for (char c : code) lines += c == '\n';
    // With two rows of modules to a line of text, even the smallest QR code, 21 modules high,
    // takes 11 lines. The bound leaves the exact size open, as it depends on the error correction
    // and the margin.
    EXPECT_GE(lines, 12u);
}

}  // namespace
}  // namespace orbiline
