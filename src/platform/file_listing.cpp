/*
 * Builds a directory listing as text rows and prints them on a screen. list_directory passes the
 * current directory to directory_listing, which reads every entry before it makes a row, so an
 * unreadable directory raises with nothing printed. entries_of gathers and sorts the names, cell
 * lays each one out, and add_cell_rows packs the cells into rows.
 */
#include "platform/file_listing.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/channel.h"
#include "base/errors.h"

namespace orbiline {
namespace {

constexpr std::size_t kCellWidth = 18;
constexpr std::size_t kRowWidth = kTextCols;

struct Entry {
    std::string name;
    bool directory;
    bool operator<(const Entry& other) const { return name < other.name; }
};

// Works byte by byte: a two-byte UTF-8 letter becomes two '?', so sizes counted later equal
// columns.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return text;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string cell(const Entry& e) {
    const std::string_view tail = e.directory ? "<DIR> " : "      ";
    const std::size_t dot = e.name.rfind('.');
    // A leading dot starts no extension: ".bashrc" is all base. Only the last dot splits, so
    // "a.tar.gz" has the extension "gz".
    const bool has_dot = dot != std::string::npos && dot > 0;
    const std::string base = has_dot ? e.name.substr(0, dot) : e.name;
    const std::string ext = has_dot ? e.name.substr(dot + 1) : std::string();
    if (base.size() <= 8 && ext.size() <= 3)
        return padded(base, 8) + "." + padded(ext, 3) + std::string(tail);
    std::string whole = e.name + (e.directory ? " <DIR> " : " ");
    // Rounds up to whole cells, counting the closing blank: an 18-character file name makes 19,
    // hence 36 columns, and never touches its neighbour.
    return padded(whole, (whole.size() + kCellWidth - 1) / kCellWidth * kCellWidth);
}

[[noreturn]] void unreadable(const std::error_code& ec, const std::filesystem::path& dir) {
    const int number = ec == std::errc::permission_denied ? 70 : 57;
    throw ChannelError(number, dir.string() + ": " + ec.message());
}

std::vector<Entry> entries_of(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    if (ec) unreadable(ec, dir);
    std::vector<Entry> entries;
    for (; it != end; it.increment(ec)) {
        if (ec) unreadable(ec, dir);
        // Kept apart from ec so that an entry whose kind cannot be read is listed as a file
        // instead of ending the listing.
        std::error_code kind_ec;
        const bool directory = it->is_directory(kind_ec);
        entries.push_back({printable(it->path().filename().string()), directory});
    }
    // A failed increment leaves it equal to end, so the loop stops as if finished; without this
    // test a partial listing would pass for a whole one.
    if (ec) unreadable(ec, dir);
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string trimmed(std::string row) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

void add_cell_rows(const std::vector<Entry>& entries, std::vector<std::string>& rows) {
    std::string row;
    for (const Entry& e : entries) {
        std::string c = cell(e);
        // Four 18-column cells make 72 and a fifth would make 90, so it starts a new row. The
        // empty test keeps a cell wider than the row from pushing a blank row first.
        if (!row.empty() && row.size() + c.size() > kRowWidth) {
            rows.push_back(trimmed(row));
            row.clear();
        }
        row += c;
    }
    if (!row.empty()) rows.push_back(trimmed(std::move(row)));
}

}  // namespace

std::vector<std::string> directory_listing(const std::filesystem::path& dir) {
    const std::vector<Entry> entries = entries_of(dir);
    std::vector<std::string> rows;
    std::error_code ec;
    const std::filesystem::path shown = std::filesystem::absolute(dir, ec);
    rows.push_back(printable(ec ? dir.string() : shown.lexically_normal().string()));
    add_cell_rows(entries, rows);
    const std::filesystem::space_info space = std::filesystem::space(dir, ec);
    // A failed space query shows 0 and keeps the rows already built.
    rows.push_back(std::to_string(ec ? 0 : space.available) + " Bytes free");
    return rows;
}

void list_directory(Screen& screen) {
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) throw ChannelError(57, ec.message());
    for (const std::string& row : directory_listing(here)) screen.print_line(row);
}

}  // namespace orbiline
