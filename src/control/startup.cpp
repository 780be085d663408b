/*
 * Takes the program from a cleared screen to its running cycle: settings are filled in, questions
 * settle the source, start position and scale, then the screen is drawn, the channels are opened
 * and main_cycle takes over. What is gathered goes into Program, mainly p.config, where the later
 * steps read it. start_up does the settings and questions once and then repeats start_running, so
 * a restart keeps the answers but draws and opens again. Answers from the command line go through
 * the same questions as typed ones, fed in as key presses, except the input file name, which is
 * used directly.
 */
#include "control/startup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/numbers.h"
#include "control/commands.h"
#include "control/gpsd_reception.h"
#include "control/program.h"
#include "control/recorders.h"
#include "control/recovery.h"
#include "control/serial_speed.h"
#include "control/views.h"
#include "platform/output_file.h"
#include "plot/geometry.h"
#include "recording/log_files.h"
#include "recording/nmea_output.h"

namespace orbiline {

namespace {

constexpr const char* kModeQuestion = "Operation MODE (COM1=1,COM2=2,File=0) = ";
constexpr const char* kFileQuestion = "Input FILE NAME = ";
constexpr const char* kEllipsoidQuestion = "Reference ellipsoid (A..Z) =";
constexpr const char* kStartQuestion = "START Posion (55,24..463,199) X,Y =";
constexpr const char* kPlotModeQuestion = "Plot mode (0,1)  =";
constexpr const char* kScaleQuestion = "Plot SCALE (km/GRID) =";

struct MenuEntry {
    const char* label;
    std::int16_t x, y;
};
// Entry n - 1 belongs to function key n. The four corner positions lie two grid pitches (102) in
// from the sides of the range 55..463 and one pitch (35) in from the top and bottom of 24..199; F3
// is the middle. The zeros of F6 mean "no position chosen", which makes ask_questions ask for one.
constexpr MenuEntry kStartPositionMenu[10] = {
    {"F1:L-U", 157, 59},  {"F2:L-L", 157, 164}, {"F3:C  ", 259, 112}, {"F4:R-U", 361, 59},
    {"F5:R-L", 361, 164}, {"F6:SET", 0, 0},     {"F7:", 0, 0},        {"F8:", 0, 0},
    {"F9:", 0, 0},        {"F10:EXIT", 0, 0},
};

std::string environment(const char* name) {
    // getenv gives null for a variable that is not set, and a std::string cannot be built from
    // null, so unset and empty come out alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Bytes above 127 fail whether char is signed (they are below the space) or unsigned (they are
// above "~"). An empty text passes.
bool typeable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// An answer given on the command line is typed into its question when the question comes;
// each is used once. It must reach the question whole: an answer with a character that cannot
// be typed, or longer than the question's line takes, ends the program.
class CommandLineAnswer {
  public:
    CommandLineAnswer(Program& p, std::string& answer, const char* option, const char* question)
        : p_(p), option_(option), question_(question), given_(!answer.empty()) {
        if (!given_) return;
        // Both checks come before the first push, so a refused answer leaves no keys behind. The
        // length test is only a first bound: the question shares the line with the answer, and
        // what that costs is found by check_whole after the reading.
        if (!typeable(answer)) fail("only printable ASCII can be typed");
        if (answer.size() > kTextCols) fail("longer than the line");
        for (char c : answer) p.keyboard.push(Key::character(c));
        p.keyboard.push(Key::character('\r'));
        // Emptying the caller's string is what makes the answer single-use; given_ was set from it
        // beforehand and still tells that this question had one.
        answer.clear();
    }
    // Ends the program when the line read for the question lost characters of the answer.
    void check_whole() const {
        if (given_ && p_.keyboard.last_line_cut()) fail("longer than the line");
    }
    // Ends the program when the question did not accept the given answer.
    void rejected() const {
        if (given_) fail("not accepted");
    }

  private:
    [[noreturn]] void fail(std::string_view why) const {
        throw ProgramEnd{2, "orbiline: " + std::string(option_) + ": " + std::string(why) +
                                " at \"" + question_ + "\""};
    }

    Program& p_;
    const char* option_;
    const char* question_;
    bool given_;
};

// Asks a question until its answer is accepted; an answer given on the command line that the
// question rejects ends the program, any other rejected answer beeps and the question comes again.
template <class Ask, class Accept>
void ask_until_accepted(Program& p, const CommandLineAnswer& given, Ask ask, Accept accept) {
    for (;;) {
        const auto answer = ask();
        // This has to come before accept: a shortened answer could still be a valid one and would
        // then be taken with the wrong value.
        given.check_whole();
        if (accept(answer)) return;
        given.rejected();
        p.keyboard.beep();
    }
}

// The whole number SPD spells, held to 1..1998, the speeds whose half the scale's three-character
// label can show; 0 (the default of 200 follows) for anything below 1 or no number at all.
std::int16_t speed_full_scale_of(const std::string& spd) {
    constexpr double kHighest = 1998;
    const double full = whole_part(numeric_value(spd));
    // Written as a negated comparison so that a NaN also gives 0 and never reaches the cast.
    if (!(full >= 1)) return 0;
    return static_cast<std::int16_t>(full > kHighest ? kHighest : full);
}

void set_environment_settings(Program& p) {
    RunConfig& c = p.config;
    c.directory_prefix = environment("GPS");
    const double aspect = numeric_value(environment("ASP"));
    // The aspect has a floor of 0.47, which also serves when ASP is unset. It keeps the divisions
    // by circle_aspect, here and in initialise_settings, away from zero. The radius factor is 1
    // for aspects above 1 and the reciprocal below: 0.5 gives 2.
    c.circle_aspect = aspect > 0.47 ? static_cast<float>(aspect) : 0.47f;
    c.radius_factor = c.circle_aspect > 1 ? 1.0f : 1.0f / c.circle_aspect;
    p.panel.speed_full_scale = speed_full_scale_of(environment("SPD"));
}

void set_speed_scale(Program& p) {
    PanelState& panel = p.panel;
    if (panel.speed_full_scale == 0) panel.speed_full_scale = 200;
    // Adding 1000 keeps leading zeros in the three characters cut from the end: a full scale of
    // 200 gives 1100 and the label "100", one of 50 gives 1025 and "025".
    const std::string text =
        plain_number_text(static_cast<float>(panel.speed_full_scale / 2.0 + 1000));
    panel.speed_half_scale_label = text.substr(text.size() - 3);
    // The full scale spans 160 pixels, so 200 gives 0.8 pixels per unit. The zero that stands for
    // "not set" must have been replaced by now, or this would divide by it.
    panel.speed_bar_pixels_per_unit = 160.0f / panel.speed_full_scale;
}

std::int16_t ask_mode(Program& p) {
    CommandLineAnswer given(p, p.answers.mode, "--mode", kModeQuestion);
    double mode = 0;
    ask_until_accepted(
        p, given,
        [&] {
            // The cursor is set inside the question, so a repeat is written over the rejected one.
            // The fraction is dropped before the range test: 1.9 counts as 1.
            p.screen.set_cursor(3, 10);
            return whole_part(numeric_value(p.keyboard.prompt_line(kModeQuestion)));
        },
        [&](double answer) { return (mode = answer) >= 0 && mode <= 2; });
    return static_cast<std::int16_t>(mode);
}

// A name given with --file is the name, whole, whatever its length and characters: the question
// shows as much of it as its line takes, with "?" for what the screen cannot show.
void show_given_answer(Program& p, std::string_view question, std::string_view answer) {
    p.screen.print(question);
    const int room = kTextCols - p.screen.cursor_col() + 1;
    // The room includes the cursor's own column. It is held at 0 or more because a negative number
    // turned into size_t would be huge and let the whole name through.
    std::string shown(answer.substr(0, static_cast<std::size_t>(std::max(room, 0))));
    for (char& c : shown)
        if (!typeable(std::string_view(&c, 1))) c = '?';
    p.screen.print_line(shown);
}

void ask_input_file_name(Program& p) {
    p.screen.print_line("");
    p.screen.set_cursor(p.screen.cursor_row(), 10);
    if (!p.answers.file.empty()) {
        // The name is moved out of the answers, so it serves once. It skips the keyboard, and with
        // it the limits on length and characters that CommandLineAnswer sets.
        p.config.input_file_name = std::exchange(p.answers.file, {});
        show_given_answer(p, kFileQuestion, p.config.input_file_name);
        return;
    }
    p.config.input_file_name = p.keyboard.prompt_line(kFileQuestion);
}

// Moves the cursor the given number of rows down (scrolling at the bottom) to column.
void cursor_below(Program& p, int rows, int column) {
    int row = p.screen.cursor_row();
    for (int i = 0; i < rows; ++i) {
        if (row < kTextRows) {
            ++row;
        } else {
            // On the last row, an empty line printed there scrolls the screen by one while row
            // stays at kTextRows. From the row above the last, a move of 2 is thus one step down
            // and one scroll.
            p.screen.set_cursor(kTextRows, 1);
            p.screen.print_line("");
        }
    }
    p.screen.set_cursor(row, column);
}

void print_menu(Program& p) {
    cursor_below(p, 2, 10);
    // Each field is eight characters wide counting its backslashes, just enough for "F10:EXIT".
    p.screen.print_formatted("\\      \\ \\      \\ \\      \\ \\      \\",
                             {kStartPositionMenu[0].label, kStartPositionMenu[1].label,
                              kStartPositionMenu[2].label, kStartPositionMenu[3].label},
                             true);
    p.screen.set_cursor(p.screen.cursor_row(), 10);
    p.screen.print_formatted("\\      \\ \\      \\ \\      \\ \\      \\",
                             {kStartPositionMenu[4].label, kStartPositionMenu[5].label,
                              kStartPositionMenu[6].label, kStartPositionMenu[7].label},
                             true);
    p.screen.set_cursor(p.screen.cursor_row(), 10);
    p.screen.print_formatted("\\      \\ \\      \\",
                             {kStartPositionMenu[8].label, kStartPositionMenu[9].label}, true);
    // Replaces the texts initialise_settings gave keys 1, 2 and 10 for the mode question. A press
    // now enters the label itself, which ask_start_position_menu reads the number from.
    for (int n = 1; n <= 10; ++n)
        p.key_events.set_soft_key(
            n, std::string(kStartPositionMenu[n - 1].label) + p.config.soft_key_enter);
}

void apply_menu_choice(Program& p, double choice) {
    // Tests the choice as entered, not the limited menu_choice, and before the cast to int. Within
    // 0..255, a number that is no entry, and F7 to F9, leave the start position as it was.
    if (choice < 0 || choice > 255) standard_error_report(p, 5, ErrorSite::Menu);
    const int entry = static_cast<int>(choice);
    if (entry < 1 || entry > 10) return;
    if (entry == 10) shut_down(p);
    if (entry <= 6) {
        p.config.start_x = kStartPositionMenu[entry - 1].x;
        p.config.start_y = kStartPositionMenu[entry - 1].y;
    }
}

void ask_start_position_menu(Program& p) {
    print_menu(p);
    if (!p.answers.menu.empty()) {
        // The given number becomes a press of that function key, so it is read through the soft
        // key texts; print_menu must have set them first.
        p.keyboard.push(Key::function(static_cast<int>(numeric_value(p.answers.menu))));
        p.answers.menu.clear();
    }
    cursor_below(p, 1, 10);
    p.screen.print("Select MODE = ");
    const std::string answer = p.keyboard.prompt_line("");
    // The first character is dropped to get past the "F" of a label: "F3:C  " becomes "3:C  " and
    // gives 3. An empty answer starts at 0, because substr(1) on an empty view throws.
    const double choice =
        round_half_even(numeric_value(std::string_view(answer).substr(answer.empty() ? 0 : 1)));
    // Anything outside -1..256 is stored as -1, since a value too large for int16 must not be
    // cast.
    p.config.menu_choice = static_cast<std::int16_t>(choice < -1 || choice > 256 ? -1 : choice);
    apply_menu_choice(p, choice);
}

void ask_ellipsoid(Program& p) {
    CommandLineAnswer given(p, p.answers.ellipsoid, "--ellipsoid", kEllipsoidQuestion);
    char letter = 'B';
    ask_until_accepted(
        p, given,
        [&] {
            cursor_below(p, 1, 10);
            return p.keyboard.prompt_text(kEllipsoidQuestion);
        },
        [&](const std::string& answer) {
            // Only the first character counts, in either case, and an empty answer means B. The
            // cast to unsigned char is needed because toupper is undefined for negative values.
            letter = answer.empty()
                         ? 'B'
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
            return letter >= 'A' && letter <= 'Z';
        });
    p.config.ellipsoid_letter = std::string(1, letter);
    p.config.receiver_command = "@SK" + p.config.ellipsoid_letter;
}

void ask_start_position(Program& p) {
    CommandLineAnswer given(p, p.answers.start, "--start", kStartQuestion);
    p.screen.print_line("");
    const Keyboard::NumberKind kinds[] = {Keyboard::NumberKind::Int16, Keyboard::NumberKind::Int16};
    ask_until_accepted(
        p, given,
        [&] {
            p.screen.set_cursor(p.screen.cursor_row(), 1);
            return p.keyboard.prompt_numbers(kStartQuestion, kinds);
        },
        [&](const std::vector<Keyboard::Answer>& xy) {
            const double x = xy[0].number, y = xy[1].number;
            // The range is the plot's edges from initialise_settings widened by 3 on each side (58
            // to 55, 460 to 463). Nothing is stored until both numbers fit.
            if (x < 55 || x > 463 || y < 24 || y > 199) return false;
            p.config.start_x = static_cast<std::int16_t>(x);
            p.config.start_y = static_cast<std::int16_t>(y);
            return true;
        });
}

void ask_plot_mode(Program& p) {
    CommandLineAnswer given(p, p.answers.plot_mode, "--plot-mode", kPlotModeQuestion);
    ask_until_accepted(
        p, given,
        [&] { return p.keyboard.prompt_number(kPlotModeQuestion, Keyboard::NumberKind::Int16); },
        [&](double mode) {
            // Stored before it is tested, which does no harm: the question repeats until a value
            // passes, and that one overwrites the rejected ones.
            p.config.plot_mode = static_cast<std::int16_t>(mode);
            return mode == 0 || mode == 1;
        });
}

void ask_plot_scale(Program& p) {
    CommandLineAnswer given(p, p.answers.scale, "--scale", kScaleQuestion);
    ask_until_accepted(
        p, given,
        [&] { return p.keyboard.prompt_number(kScaleQuestion, Keyboard::NumberKind::Real); },
        [&](double scale) {
            p.config.plot_scale = static_cast<float>(scale);
            return scale > 0;
        });
}

void ask_questions(Program& p) {
    // A gpsd source takes the live branch as mode 1 without the question.
    const std::int16_t mode = p.config.gpsd_source ? 1 : ask_mode(p);
    if (mode == 0) {
        p.config.operating_mode = 0;
        list_directory(p.screen);
        ask_input_file_name(p);
    } else {
        p.config.port_name = mode == 2 ? "COM2" : "COM1";
        p.config.operating_mode = 1;
        p.config.log_file_name = make_log_file_name(p.host.clock());
        choose_log_file_name(p.config.log_file_name, p.config.directory_prefix);
        ask_start_position_menu(p);
        if (!p.config.nmea_receiver && !p.config.gpsd_source) ask_ellipsoid(p);
    }
    // Zero can stand for "not chosen" because an accepted x is at least 55. A position from the
    // menu brings plot mode 0 and 10 km per grid with it; F6 leads on to the three questions.
    if (p.config.start_x != 0) {
        p.config.plot_mode = 0;
        p.config.plot_scale = 10;
        return;
    }
    ask_start_position(p);
    ask_plot_mode(p);
    ask_plot_scale(p);
}

namespace {

// The file's name on the title row, from column 62 to column 74: the compass's "N" is at 76. A
// longer name shows its end after "..." that marks it as cut.
std::string title_file_name(const std::string& name) {
    constexpr std::size_t kRoom = 13;
    constexpr std::string_view kCut = "...";
    if (name.size() <= kRoom) return name;
    // Three characters mark the cut and the last ten of the name follow, so the extension stays
    // visible.
    return std::string(kCut) + name.substr(name.size() - (kRoom - kCut.size()));
}

}  // namespace

void print_title(Program& p) {
    p.screen.set_cursor(1, 55);
    p.screen.print_line(p.config.live() ? "O_FILE=" + title_file_name(p.config.log_file_name)
                                        : "I_FILE=" + title_file_name(p.config.input_file_name));
    p.screen.set_cursor(1, 1);
    p.screen.print_line("IPS-3000 ORBILINE for CGA Ver. 0.17 by KESTREL");
}

namespace {

// A replay file that is a file this run writes would be destroyed by it: it is asked for again,
// as a file that is not there is.
void refuse_output_as_input(const RunConfig& config) {
    for (const UserOutput& out : config.user_outputs) {
        if (!out.path.empty() && same_file(out.path, config.input_file_name))
            throw ChannelError(53, config.input_file_name + " is the " + out.option + " output");
    }
}

// --gpx and --nmea-out, once: after the replay file is known not to be one of them.
void open_run_outputs(Program& p) {
    // The flag lives in p.config, so it outlasts a restart: when start_running comes here again,
    // the outputs already open are left alone.
    if (std::exchange(p.config.outputs_open, true)) return;
    if (!p.config.gpx_file.empty()) open_gpx_track(p, p.config.gpx_file);
    if (!p.config.nmea_out.empty())
        open_nmea_out(p, *parse_nmea_target(p.config.nmea_out, nullptr));
}

}  // namespace

void open_channels(Program& p) {
    p.recovery.in_force = true;
    with_recovery(p, ErrorSite::OpenChannels, [&] {
        // This check must precede open_run_outputs, since opening an output could already destroy
        // the replay file of the same name.
        if (!p.config.live()) refuse_output_as_input(p.config);
        open_run_outputs(p);
        // The gpsd test comes first because such a run is live too and would otherwise open a
        // serial port.
        if (p.config.gpsd_source)
            open_gpsd_source(p);
        else if (p.config.live() && p.config.baud == RunConfig::kAutoBaud)
            open_serial_at_detected_speed(p);
        else if (p.config.live())
            p.channel.open_serial(1, p.config.port_name, serial_options(p.config.baud));
        else
            p.channel.open_input(1, p.config.input_file_name);
    });
    if (p.config.live()) {
        open_log_file(p);
        p.recording.log_paused = 1;
        show_log_waiting(p);
    }
    load_waypoints(p);
}

// Needs channel 1 open, so it follows open_channels. The command is "@SK" and the ellipsoid
// letter.
void send_receiver_command(Program& p) {
    with_recovery(p, ErrorSite::OpenChannels, [&] {
        p.channel.write_text(1, p.config.receiver_command);
        p.channel.write_text(1, p.config.line_end);
    });
}

}  // namespace

void initialise_settings(Program& p) {
    p.panel.needle_tip.reset();
    p.panel.bar_top = 199;
    p.plot.waiting_for_first_fix = 1;
    p.plot.grid_colour = 7;
    p.plot.grid_style = 0xCCCC;
    p.recording.comment_file_open = 0;
    p.panel.speed_factor = 1;
    p.page.selected_waypoint = 0;
    // Must come before the arrow and dial sizes, which use the aspect, and before set_speed_scale,
    // which uses SPD. At the lowest aspect of 0.47 the arrow is 38 high and 80 wide (38 / 0.47 =
    // 80.85, fraction dropped).
    set_environment_settings(p);
    p.nav.arrow_length_y = 38;
    p.nav.arrow_length_x = to_int16(whole_part(38.0 / p.config.circle_aspect));
    p.nav.dial_radius = to_int16(42.0 * p.config.radius_factor);
    p.config.waypoint_file_name = "WAYPOI.DAT";
    p.time.japan_time = 1;
    p.time.local_time = false;
    set_speed_scale(p);
    p.plot.grid_pitch_x = 51;
    p.plot.grid_pitch_y = 35;
    p.plot.edge_left = 58;
    p.plot.edge_right = 460;
    p.plot.edge_top = 27;
    p.plot.edge_bottom = 196;
    p.recording.log_paused = 0;
    p.config.receiver_command = "@SKB";
    // One press answers the mode question: F1 for COM1, F2 for COM2, F10 for a file.
    p.key_events.set_soft_key(1, "1" + p.config.soft_key_enter);
    p.key_events.set_soft_key(2, "2" + p.config.soft_key_enter);
    p.key_events.set_soft_key(10, "0" + p.config.soft_key_enter);
}

void start_up(Program& p) {
    p.screen.clear();
    try {
        initialise_settings(p);
        ask_questions(p);
    } catch (const ChannelError& e) {  // recovery is not in force yet
        standard_error_report(p, e.number(), ErrorSite::Startup, e.detail());
    }
    // start_running never returns normally, since main_cycle does not. RestartRunning begins the
    // next round; ProgramEnd is not caught here and leaves the loop.
    for (;;) {
        try {
            start_running(p);
        } catch (const RestartRunning&) {
        } catch (const ChannelError& e) {  // an error no recovery takes
            standard_error_report(p, e.number(), ErrorSite::Running, e.detail());
        }
    }
}

void start_running(Program& p) {
    p.screen.clear();
    print_title(p);
    draw_screen_frame(p);
    init_ellipsoid(p.plot);
    open_channels(p);
    if (p.config.live() && !p.config.nmea_receiver && !p.config.gpsd_source)
        send_receiver_command(p);
    // A restart must not carry over a half-gathered epoch, nor the finished mark, which would keep
    // the last epoch of the new input from being completed at its end.
    p.reception = ReceptionState{};
    p.plot.origin_x = p.config.start_x;
    p.plot.origin_y = p.config.start_y;
    attach_commands(p);
    main_cycle(p);
}

}  // namespace orbiline
