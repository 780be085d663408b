// The page's own files, compiled into the program from src/hosts/web/ at build time.
#pragma once
#include <span>
#include <string_view>

namespace orbiline {

struct WebPageFile {
    std::string_view path;  // as requested: "/", "/page.js", ...
    std::string_view type;  // its Content-Type
    std::string_view body;
};

std::span<const WebPageFile> web_page_files();

}  // namespace orbiline
