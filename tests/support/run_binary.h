// Runs a program of the build (build/orbiline, build/orbiline-sim) as a child process and
// collects its exit status and output, for tests that use the real binaries.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace orbiline::testing {

struct RunResult {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out, err;
};

// The path of a program built next to the tests.
std::string built_program(const std::string& name);

// Runs program with args in directory cwd, with env added to (or, for an empty value, removed
// from) the environment. Waits at most timeout_seconds, then kills it.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd = ".",
                      const std::map<std::string, std::string>& env = {}, int timeout_seconds = 60);

// Starts program with args in cwd, its output thrown away, and returns at once with its process
// id; the caller waits for it (or kills it).
int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd = ".", const std::map<std::string, std::string>& env = {});

}  // namespace orbiline::testing
