/*
 * Maps error numbers to fixed messages and builds ChannelError around them: what() carries the
 * message for the number, while the operating system's detail is stored apart from it.
 */
#include "base/errors.h"

namespace orbiline {

// The views refer to string literals, so they stay valid for the whole run.
std::string_view error_message(int number) {
    switch (number) {
        case 5:
            return "Illegal function call";
        case 6:
            return "Overflow";
        case 11:
            return "Division by zero";
        case 24:
            return "Device timeout";
        case 52:
            return "Bad file name or number";
        case 53:
            return "File not found";
        case 55:
            return "File already open";
        case 57:
            return "Device I/O error";
        case 58:
            return "File already exists";
        case 61:
            return "Disk full";
        case 62:
            return "Input past end of file";
        case 64:
            return "Bad file name";
        case 68:
            return "Device unavailable";
        case 69:
            return "Communication-buffer overflow";
        case 70:
            return "Permission denied";
        case 75:
            return "Path/File access error";
        case 76:
            return "Path not found";
        // A number without a case, such as 7, still gets a text, so a ChannelError can carry it.
        default:
            return "Unprintable error";
    }
}

// The view is copied into a std::string because std::runtime_error has no constructor from a
// string_view.
ChannelError::ChannelError(int number)
    : std::runtime_error(std::string(error_message(number))), number_(number) {}

ChannelError::ChannelError(int number, const std::string& detail)
    : std::runtime_error(std::string(error_message(number))), number_(number), detail_(detail) {}

}  // namespace orbiline
