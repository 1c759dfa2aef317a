/*
 * Sets up scratch directories for end-to-end tests, starts programs in them as child processes and
 * brings the output into a form that compares exactly. A run goes from command_of(), which picks
 * the host program or the Windows one, through fork and execve to two capture files, which are
 * read back and then deleted. One environment variable, looked up again at each call, decides
 * between host and Windows programs, and with it the expected system messages and the treatment of
 * line ends. Runs started together share the directory but reach it by different names, because
 * the capture files are named after the path given.
 */
#include "e2e.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <regex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

namespace fs = std::filesystem;

void scratch_dir::write(const std::string& name, const std::string& contents) const {
    std::ofstream f(path() / name, std::ios::binary | std::ios::trunc);
    f.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

void scratch_dir::write_all(const file_map& files) const {
    for (const auto& [name, contents] : files) {
        write(name, contents);
    }
}

file_map scratch_dir::files() const {
    file_map result;
    for (const auto& entry : fs::directory_iterator(path())) {
        const std::string name = entry.path().filename().string();
        // The link test comes first because is_regular_file() follows links: a link to a file
        // would otherwise be listed with its target's contents.
        if (entry.is_symlink()) {
            result[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            result[name] = read_file(entry.path());
        } else {
            result[name] = "(not a regular file)";
        }
    }
    return result;
}

namespace {

const char* windows_build() {
    const char* dir = std::getenv("VANTOREL_E2E_WINDOWS_BUILD");
    // A variable set to the empty string counts as unset, so the host programs run.
    return dir != nullptr && *dir != '\0' ? dir : nullptr;
}

} // namespace

bool windows_programs() {
    return windows_build() != nullptr;
}

std::string because(reason why) {
    const bool windows = windows_programs();
    switch (why) {
    case reason::no_such_file:
        return windows ? ": File not found" : ": No such file or directory";
    case reason::no_such_folder:
        return windows ? ": Path not found" : ": No such file or directory";
    case reason::is_a_directory:
        return ": Is a directory";
    case reason::permission_denied:
        return windows ? ": Access denied" : ": Permission denied";
    case reason::no_space:
        return windows ? ": Disk full" : ": No space left on device";
    }
    return {};
}

std::string written_text(std::string text) {
    if (!windows_programs()) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is dropped only directly before an LF; a lone CR stays in the text. On a Windows
        // run "a\r\nb\n" becomes "a\nb<LF without CR>".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            result += '\n';
            ++i;
        } else if (text[i] == '\n') {
            result += "<LF without CR>";
        } else {
            result += text[i];
        }
    }
    return result;
}

run_result run(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
               const environment& settings) {
    // Capture files live beside the scratch directory, never inside it.
    const fs::path out_file = dir.string() + ".stdout";
    const fs::path err_file = dir.string() + ".stderr";
    std::vector<std::string> command = command_of(program);
    // command_of() gives two words only for a Windows program with its launcher. This must be read
    // before the arguments are added, which would change the size.
    const bool windows = command.size() > 1;
    command.insert(command.end(), args.begin(), args.end());
    // The environment is put together before the fork: the child of a process with threads may
    // only make async-signal-safe calls.
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string_view variable(*v);
        // A variable named in `settings` is left out here and added below, so its name does not
        // appear twice with two values.
        if (!settings.contains(std::string(variable.substr(0, variable.find('='))))) {
            variables.emplace_back(variable);
        }
    }
    for (const auto& [name, value] : settings) {
        variables.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) {
        // The pointers lead into the strings of `variables`, as those of argv do into `command`;
        // neither vector may change from here until execve.
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& a : command) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    run_result result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The capture files are opened before chdir, so a relative path to them is still taken
        // from the tests' own directory. A relative program path is taken from `dir`, since execve
        // comes after.
        if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) {
            // _exit leaves without running exit handlers or flushing the stdio buffers copied from
            // the parent, which could write the tests' pending output twice.
            _exit(126);
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails, as it does not return otherwise.
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        // A program killed by SIGKILL, signal 9, gives 137, as a shell would report it.
        result.status = 128 + WTERMSIG(wstatus);
    }
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    // Decided by the command and not by windows_programs() alone: a shell or peer tool run during
    // a Windows session keeps its own line ends.
    if (windows) {
        result.out = written_text(result.out);
        result.err = written_text(result.err);
    }
    std::error_code ec;
    fs::remove(out_file, ec);
    fs::remove(err_file, ec);
    return result;
}

// A program built here runs as the Windows program of the same name, started by the launcher of
// its build tree; any other (a shell, a peer tool) runs as it is.
std::vector<std::string> command_of(const fs::path& program) {
    if (const char* tree = windows_build()) {
        const fs::path exe = fs::path(tree) / "bin" / (program.filename().string() + ".exe");
        std::error_code ec;
        // Without such a file in the tree the program is run as given, which is how shells and
        // peer tools get through.
        if (fs::is_regular_file(exe, ec)) {
            return {(fs::path(tree) / "wine").string(), exe.string()};
        }
    }
    return {program.string()};
}

file_map sample_logs(const fs::path& examples) {
    file_map logs;
    for (const char* name : {"netdat2.log", "netdat1.log", "netdat0.log"}) {
        logs[name] = read_file(examples / name);
    }
    return logs;
}

std::string shell_command(const fs::path& program, const std::vector<std::string>& args) {
    const auto quoted = [](const std::string& text) {
        std::string word = "'";
        for (const char c : text) {
            // Nothing can be escaped inside single quotes, so a quote closes the word, adds an
            // escaped quote and opens it again: it's becomes 'it'\''s'.
            word += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        return word + "'";
    };
    std::vector<std::string> words = command_of(program);
    words.insert(words.end(), args.begin(), args.end());
    std::string line;
    for (const std::string& word : words) {
        line += quoted(word) + " ";
    }
    return line;
}

std::string without_wait_line(std::string err, std::string_view wait_line) {
    if (err.starts_with(wait_line)) {
        err.erase(0, wait_line.size());
    }
    return err;
}

std::string mask_clock(std::string text) {
    // The number is padded to six characters but grows beyond them, hence six or more digits or
    // spaces.
    static const std::regex processing("Processing time: [ 0-9]{6,} seconds\\.");
    static const std::regex title("\\*\\* (Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z][a-z] [0-9]{2} "
                                  "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
    text = std::regex_replace(text, processing, "Processing time: <time> seconds.");
    text = std::regex_replace(text, title, "** <date>\n");
    return text;
}

std::string crlf(const std::string& text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

std::vector<run_result> run_together(const fs::path& program, const std::vector<std::string>& args,
                                     const fs::path& dir, int count) {
    // Each run goes through a link to the directory of its own, beside it, so that each has its
    // own capture files.
    std::vector<fs::path> aliases;
    for (int i = 0; i < count; ++i) {
        aliases.push_back(dir.string() + ".run" + std::to_string(i));
        std::error_code ec;
        // A link left by an earlier run would make create_directory_symlink throw. Removing it
        // takes away the link itself, not the directory behind it.
        fs::remove(aliases.back(), ec);
        fs::create_directory_symlink(dir, aliases.back());
    }
    // Sized in full before the threads start, so each writes its own element without a lock and
    // none is moved meanwhile.
    std::vector<run_result> results(static_cast<std::size_t>(count));
    std::latch start(count);
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < results.size(); ++i) {
        runs.emplace_back([&, i] {
            // No run starts until all `count` threads have arrived, so that thread creation does
            // not spread the starts out.
            start.arrive_and_wait();
            results[i] = run(program, args, aliases[i]);
        });
    }
    for (std::thread& t : runs) {
        t.join();
    }
    // Only after the joins, since the runs use the links as their directory and for their capture
    // names.
    for (const fs::path& alias : aliases) {
        std::error_code ec;
        fs::remove(alias, ec);
    }
    return results;
}

std::string program_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    // For "/a:/b", of size 5, the entries are 0 to 2 and 3 to 5; start then becomes 6 and the loop
    // ends. Empty entries are skipped by end > start.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        std::error_code ec;
        if (end > start && fs::is_regular_file(candidate, ec)) {
            return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

} // namespace e2e
