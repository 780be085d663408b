// The manual pages against the programs: every option that a program's --help lists is in the
// OPTIONS of its page (build/man/NAME.1, the page that is installed), and every option the page
// lists there is in --help; and man renders each page without a warning.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

using Options = std::set<std::string>;

// The options of --help: the first word of each line indented by two spaces, split at commas
// ("  -o,--output TEXT ..." gives -o and --output).
Options help_options(const std::string& help) {
    Options options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] != '-') continue;
        std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
        for (std::string name; std::getline(names, name, ',');)
            if (name.starts_with('-')) options.insert(name);
    }
    return options;
}

// The options of the page: the bold words beginning with a dash in each term of the OPTIONS
// section (a term is the line before the indented text that describes it).
Options page_options(const std::string& roff) {
    Options options;
    std::istringstream lines(roff);
    std::vector<std::string> section;
    bool in_options = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(".SH ")) in_options = line == ".SH OPTIONS";
        if (in_options) section.push_back(line);
    }
    const std::regex bold_option(R"(\\fB(-{1,2}[A-Za-z0-9][A-Za-z0-9-]*)\\fR)");
    for (std::size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i + 1] != ".RS 4") continue;
        for (std::sregex_iterator m(section[i].begin(), section[i].end(), bold_option), end;
             m != end; ++m)
            options.insert((*m)[1]);
    }
    return options;
}

std::string listed(const Options& options) {
    std::string text;
    for (const std::string& o : options) text += " " + o;
    return text;
}

class ManualPage : public ::testing::TestWithParam<std::string> {};

TEST_P(ManualPage, ListsTheOptionsOfHelp) {
    const std::string program = GetParam();
    const auto help = testing::run_program(testing::built_program(program), {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const Options in_help = help_options(help.out + help.err);
    ASSERT_GT(in_help.size(), 3u) << help.out;
    const std::string roff =
        testing::read_file(std::string(ORBILINE_BINARY_DIR) + "/man/" + program + ".1");
    const Options in_page = page_options(roff);
    Options not_in_page, not_in_help;
    for (const std::string& o : in_help)
        if (!in_page.count(o)) not_in_page.insert(o);
    for (const std::string& o : in_page)
        if (!in_help.count(o)) not_in_help.insert(o);
    EXPECT_TRUE(not_in_page.empty())
        << "in --help, not in man/" << program << ".1.scd:" << listed(not_in_page);
    EXPECT_TRUE(not_in_help.empty())
        << "in man/" << program << ".1.scd, not in --help:" << listed(not_in_help);
}

TEST_P(ManualPage, RendersWithoutWarnings) {
    const std::string page = std::string(ORBILINE_BINARY_DIR) + "/man/" + GetParam() + ".1";
    const auto r = testing::run_program("/usr/bin/man", {"--warnings", "-l", page}, ".",
                                        {{"MANWIDTH", "80"}, {"MAN_KEEP_FORMATTING", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("OPTIONS"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage,
                         ::testing::Values("orbiline", "orbiline-export", "orbiline-sim"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

}  // namespace
}  // namespace orbiline
