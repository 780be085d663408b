// The libraries the program loads itself, by their sonames, the first time a run needs them
// (SDL2 for the window, PROJ for the datum, libgps for gpsd): a run that never needs one loads
// neither it nor the libraries it pulls in. Each library's functions are one list,
// ORBILINE_<NAME>_FUNCTIONS(F) calling F(function) per function, from which its table of
// pointers (ORBILINE_LIBRARY_MEMBER) and its loading function (ORBILINE_LIBRARY_LOADER) are
// both made.
// A library or a function that cannot be found throws MissingLibrary, whose message names the
// library and the Debian package that brings it; the programs end with kMissingLibraryStatus.
#pragma once
#include <exception>
#include <string>

namespace orbiline {

// A library as the program knows it: the build fills these in (generated/library_names.cpp).
struct LibraryName {
    const char* soname;   // "libproj.so.25"
    const char* what;     // "PROJ"
    const char* package;  // "libproj25"
};
extern const LibraryName kSdlLibrary, kProjLibrary, kGpsLibrary;

// The status the programs end with when a library they need cannot be loaded.
constexpr int kMissingLibraryStatus = 4;

// Not a runtime_error: no handler for other faults takes it by mistake.
class MissingLibrary : public std::exception {
  public:
    MissingLibrary(const LibraryName& library, const std::string& why);
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// The library, loaded for the rest of the process. Throws MissingLibrary.
void* open_library(const LibraryName& library);
// The function name of the library handle came from. Throws MissingLibrary.
void* library_function(void* handle, const LibraryName& library, const char* name);

// In a table's struct: the pointer to the function name, under its own name.
#define ORBILINE_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
// In ORBILINE_LIBRARY_LOADER: fills the member name of the table.
#define ORBILINE_LIBRARY_LOAD(name) \
    table.name = reinterpret_cast<decltype(&::name)>(library_function(handle, library, #name));
// Defines Table function(): the library named by name, opened, and every function of list
// found in it.
#define ORBILINE_LIBRARY_LOADER(function, Table, name, list) \
    Table function() {                                       \
        const LibraryName& library = name;                   \
        void* handle = open_library(library);                \
        Table table;                                         \
        list(ORBILINE_LIBRARY_LOAD) return table;            \
    }

}  // namespace orbiline
