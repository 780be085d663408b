// Key presses reach the program from SDL's event queue: function keys, typed text through the
// text events (so the keyboard layout applies), the editing keys, arrows and window closing.
#include <functional>

#include "window_fixture.h"

namespace orbiline::testing {
namespace {

// The events are a function because they must be pushed while the test runs, not when the table is
// built. The whole key list is compared, so a missing, extra or misplaced key fails the case.
struct KeyCase {
    const char* name;
    std::function<void()> events;
    std::vector<Key> expected;
};
// Makes a failure show the case name, as a std::function has no readable form.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Both ends are included; a first above last gives an empty list.
std::vector<Key> function_keys(int first, int last) {
    std::vector<Key> keys;
    for (int n = first; n <= last; ++n) keys.push_back(Key::function(n));
    return keys;
}

std::vector<Key> characters(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(Key::character(c));
    return keys;
}

const KeyCase kKeyCases[] = {
    {"FunctionKeys",
     [] {
         // Stops at F11, since F12 takes a screenshot and never becomes a key. The SDL codes from
         // F1 to F12 are consecutive, so adding n is enough.
         for (int n = 0; n < 11; ++n) push_key_down(SDLK_F1 + n);
     },
     function_keys(1, 11)},
    {"TypedText", [] { push_text("Az09 .,-+"); }, characters("Az09 .,-+")},
    {"TextSplitOverEvents",
     [] {
         push_text("ab");
         push_text("c");
     },
     characters("abc")},
    {"NonAsciiTextIsDropped", [] { push_text("\xC3\xA9x\xE2\x82\xAC"); }, characters("x")},
    {"EditingKeys",
     [] {
         // Return and the keypad's Enter must both arrive as a carriage return, so four events
         // give four keys of three kinds.
         for (SDL_Keycode sym : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_BACKSPACE, SDLK_ESCAPE})
             push_key_down(sym);
     },
     characters("\r\r\b\x1b")},
    {"Arrows",
     [] {
         for (SDL_Keycode sym : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT}) push_key_down(sym);
     },
     {Key::special(kScanUp), Key::special(kScanDown), Key::special(kScanLeft),
      Key::special(kScanRight)}},
    // Letter and digit keys come as text; their key-down events must not double them.
    {"LetterKeyDownAlone",
     [] {
         // No text event is pushed here, so nothing at all may arrive.
         push_key_down(SDLK_a);
         push_key_down(SDLK_5);
         push_key_down(SDLK_SPACE);
     },
     {}},
    {"HeldFunctionKeyRunsOnce",
     [] {
         // One press and two repeats give a single F5, so holding the key does not run its
         // function again and again.
         push_key_down(SDLK_F5);
         push_key_down(SDLK_F5, true);
         push_key_down(SDLK_F5, true);
     },
     {Key::function(5)}},
    {"HeldBackspaceRepeats",
     [] {
         // Unlike a function key, a held Backspace counts each repeat: one press and one repeat
         // give two.
         push_key_down(SDLK_BACKSPACE);
         push_key_down(SDLK_BACKSPACE, true);
     },
     characters("\b\b")},
    {"ScreenshotKeysStayInTheHost",
     [] {
         push_key_down(SDLK_F12);
         push_key_down(SDLK_PRINTSCREEN);
     },
     {}},
    {"MixedInOrder",
     [] {
         // Text and key-down events are handled differently but must keep their common order. The
         // five events give seven keys, with Backspace as character 8 between '2' and ',' and
         // Return as 13 at the end.
         push_key_down(SDLK_F2);
         push_text("12");
         push_key_down(SDLK_BACKSPACE);
         push_text(",3");
         push_key_down(SDLK_RETURN);
     },
     {Key::function(2), Key::character('1'), Key::character('2'), Key::character(8),
      Key::character(','), Key::character('3'), Key::character(13)}},
};

class KeyEventTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {
  protected:
    ScratchDirectory scratch_{"orbiline-keys"};  // screenshot keys write files
};

TEST_P(KeyEventTest, ArriveAsKeys) {
    drain_keys(*host_);  // whatever the window system sent on opening
    GetParam().events();
    EXPECT_EQ(drain_keys(*host_), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Window, KeyEventTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The window is a parameter because the table is built before any host has opened one.
struct CloseCase {
    const char* name;
    std::function<void(SDL_Window*)> events;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

const CloseCase kCloseCases[] = {
    // Closing the last window: the window event, then SDL's quit event.
    {"WindowThenQuit",
     [](SDL_Window* w) {
         // Two events for one action: the host must turn the pair into a single close key.
         push_window_event(SDL_WINDOWEVENT_CLOSE, w);
         push_quit();
     }},
    {"QuitAlone", [](SDL_Window*) { push_quit(); }},
    {"WindowAlone", [](SDL_Window* w) { push_window_event(SDL_WINDOWEVENT_CLOSE, w); }},
};

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, GivesOneCloseKey) {
    drain_keys(*host_);
    // A key typed before the close must still arrive, and ahead of it.
    push_text("a");
    GetParam().events(host_->window());
    EXPECT_EQ(drain_keys(*host_), (std::vector<Key>{Key::character('a'), Key::close()}));
}

INSTANTIATE_TEST_SUITE_P(Window, CloseTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Merging the events of one close must not swallow a later one: after the first close key has been
// taken, a new quit event gives another.
TEST_F(WindowTest, ClosingTwiceGivesTwoCloseKeys) {
    drain_keys(*host_);
    push_quit();
    EXPECT_EQ(drain_keys(*host_), std::vector<Key>{Key::close()});
    push_quit();
    EXPECT_EQ(drain_keys(*host_), std::vector<Key>{Key::close()});
}

TEST_F(WindowTest, FullQueueDropsLaterKeysAndKeepsOrder) {
    drain_keys(*host_);
    const int extra = 10;
    // Pushes ten more keys than the queue holds, running through the alphabet so that each
    // position has a known letter. If the oldest keys were dropped instead, the first one left
    // would be 'k', not 'a'.
    for (int i = 0; i < SdlHost::kQueueSize + extra; ++i)
        push_text(std::string(1, static_cast<char>('a' + i % 26)).c_str());
    const std::vector<Key> keys = drain_keys(*host_);
    // An ASSERT, because with a wrong count the comparison below would say little.
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(SdlHost::kQueueSize));
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(keys[i], Key::character(static_cast<char>('a' + i % 26))) << i;
}

// A program that draws and polls must still get its keys, so presenting has to take in SDL's
// events as well.
TEST_F(WindowTest, PresentPumpsKeysForPoll) {
    drain_keys(*host_);
    push_key_down(SDLK_F3);
    Screen screen;
    present_now(*host_, screen);
    Key key;
    ASSERT_TRUE(host_->poll_key(key));
    EXPECT_EQ(key, Key::function(3));
}

}  // namespace
}  // namespace orbiline::testing
