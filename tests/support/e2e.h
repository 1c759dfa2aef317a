// Runs a built program in a fresh scratch directory and collects everything it leaves behind,
// so that end-to-end tests can compare stdout, stderr, the exit status and every file exactly.
//
// The suites run the programs built beside them, or the Windows programs of a MinGW-w64 build
// tree named by VANTOREL_E2E_WINDOWS_BUILD: run() starts <tree>/bin/<program name>.exe, where
// the tree has one, through the tree's launcher <tree>/wine. Windows programs write text with
// CR LF line ends; run() and written_text() give it back with LF so that the same expected texts
// serve both.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace e2e {

// File name -> exact contents.
using file_map = std::map<std::string, std::string>;

// A scratch directory (test_support::scratch_dir) with files written into it and listed back.
class scratch_dir : public test_support::scratch_dir {
  public:
    void write(const std::string& name, const std::string& contents) const;
    void write_all(const file_map& files) const;
    // Every regular file in the directory (not below it) with its contents. A symbolic link is
    // listed with the text "-> target" so that a test sees that it is still a link.
    file_map files() const;
};

struct run_result {
    int status = -1; // exit status, or 128 + signal number when killed by a signal
    std::string out; // standard output
    std::string err; // standard error
};

// Variables set in a program's environment, over those of the tests' own.
using environment = std::map<std::string, std::string>;

// Runs program with args (argv[1] onwards) with the directory as its current directory,
// standard input from /dev/null and the tests' environment with `settings` added. Standard
// output and error of a Windows program come back as written_text().
run_result run(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& dir, const environment& settings = {});

// The command line that run() starts `program` with: the program, or the launcher of the Windows
// build tree and the Windows program (for a shell's command line that pipes into a program).
std::vector<std::string> command_of(const std::filesystem::path& program);

// The words of command_of(program) and then `args`, each in single quotes, as one line for
// /bin/sh (for a pipe into a program or out of it).
std::string shell_command(const std::filesystem::path& program,
                          const std::vector<std::string>& args);

// The sample daily logs of the folder `examples` (netdat2.log, netdat1.log, netdat0.log) as they
// stand, by name.
file_map sample_logs(const std::filesystem::path& examples);

// Reads a whole file in binary mode; empty when it cannot be read.
using test_support::read_file;

// Replaces the clock-dependent texts so that runs can be compared exactly:
// "Processing time: %6.0f seconds." and the report title's date text.
std::string mask_clock(std::string text);

// Standard error of a run that may have waited for another run's lock: the one line a program
// writes when the wait passes about a second (its time depends on the machine's load) taken out
// of the start of `err`, so that the rest can be compared exactly.
std::string without_wait_line(std::string err, std::string_view wait_line);

// True when the suites run the Windows programs. Cases that need what only POSIX systems have
// (signals, resource limits, /proc, /dev/full) skip themselves then, saying so.
bool windows_programs();

// Why a file failed a program, as the system of the programs run says it (": No such file or
// directory"; for the Windows programs in Wine's words), with the colon that joins it to the
// program's message.
enum class reason { no_such_file, no_such_folder, is_a_directory, permission_denied, no_space };
std::string because(reason why);

// Text a program wrote (its console output or a text file), with the host's line ends read back
// as LF. For the Windows programs every LF must arrive as CR LF: CR LF becomes LF, and an LF
// without its CR becomes the visible mark "<LF without CR>", so that the comparison with the
// expected LF text holds exactly when the program wrote that text with CR LF line ends. For the
// programs of this host the text stays as it is.
std::string written_text(std::string text);

// Turns CR LF line ends into LF and LF into CR LF: fixtures are written once and used both ways.
std::string crlf(const std::string& text);

// Starts `count` runs of program with args in the same directory at the same moment, as a
// scheduler and an operator might, and waits for all of them; the results in order.
std::vector<run_result> run_together(const std::filesystem::path& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& dir, int count);

// The program `name` in a directory of PATH, or empty where there is none: the peer tools that
// some cases hand the outputs to (sqlite3, promtool), which skip themselves without them.
std::string program_in_path(const std::string& name);

} // namespace e2e
