/*
 * Starts programs with fork and execv, either waiting for the result or leaving the child to the
 * caller. Both ways share exec_child, which sets up directory, environment and standard streams
 * before the program takes over. Output goes to temporary files rather than pipes, so a child that
 * writes a lot cannot block on a full pipe while the parent is just polling for its end.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace orbiline::testing {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in the forked child and must not return, or a second copy of the test program would go on
// running the tests. It leaves by _exit, which does not flush stdio buffers copied from the
// parent. Status 126 means the directory could not be entered, 127 that the program could not be
// started.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const std::string& cwd, const std::map<std::string, std::string>& env,
                             const std::string& out, const std::string& err) {
    // Since this comes first, a relative program or output path is taken from cwd, not from the
    // directory of the tests.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& [name, value] : env) {
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    // The pointers refer to the caller's strings, which stay alive up to execv; the null pointer
    // at the end marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

}  // namespace

std::string built_program(const std::string& name) {
    return std::string(ORBILINE_BINARY_DIR) + "/" + name;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& cwd, const std::map<std::string, std::string>& env,
                      int timeout_seconds) {
    // Arrays rather than string constants, because mkstemp writes the chosen name over the X
    // characters.
    char out_name[] = "/tmp/orbiline-out-XXXXXX";
    char err_name[] = "/tmp/orbiline-err-XXXXXX";
    ::close(::mkstemp(out_name));
    ::close(::mkstemp(err_name));
    RunResult result;
    const pid_t child = ::fork();
    if (child == 0) exec_child(program, args, cwd, env, out_name, err_name);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    // With WNOHANG, waitpid gives 0 while the child still runs, so the loop ends as soon as it has
    // been collected.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        // The second waitpid, a blocking one, collects the killed child, so it does not stay as a
        // zombie and status holds its signal.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program that exits with 3 gives 3; one killed at the deadline by SIGKILL, signal 9, gives
    // 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_name);
    result.err = slurp(err_name);
    ::unlink(out_name);
    ::unlink(err_name);
    return result;
}

int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::map<std::string, std::string>& env) {
    const pid_t child = ::fork();
    if (child == 0) exec_child(program, args, cwd, env, "/dev/null", "/dev/null");
    return child;
}

}  // namespace orbiline::testing
