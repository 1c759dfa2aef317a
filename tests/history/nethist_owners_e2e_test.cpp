// End-to-end tests of the files that the programs replace keeping the owner, group and mode of
// the file they replace: nethist's metrics and pages and vantor's report.net, each standing as
// another owner's file of another group, rewritten by root (who keeps both), by a user of that
// group (who keeps the group and not the owner) and by a user of neither (who keeps neither, and
// is told). A file that did not exist gets the umask's mode. Owners can be given only by root: the
// cases skip themselves under another user, and the ones of other users where setpriv is missing.
#include "e2e.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records.h"

namespace {

namespace fs = std::filesystem;
using history_test::call_at;

const fs::path nethist = NETHIST_PATH;
const fs::path vantor = VANTOR_PATH;
const fs::path setpriv = "/usr/bin/setpriv";

// The owner and group of the old files: ids that no user of the machine need have.
constexpr uid_t old_owner = 4241;
constexpr gid_t old_group = 4242;
// The unprivileged user the runs of other users take.
constexpr uid_t nobody = 65534;

struct replaced_output {
    const fs::path* program;
    std::vector<std::string> args;
    const char* file;
};

const replaced_output outputs[] = {
    {&nethist, {"--prometheus", "m.prom", "--now=2026-12-20T12:00"}, "m.prom"},
    {&nethist, {"--html", "page.html"}, "page.html"},
    {&nethist, {"--health", "--html", "health.html", "--now=2026-12-20T12:00"}, "health.html"},
    {&vantor, {"-A"}, "report.net"},
};

struct file_owner {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

file_owner owner_of(const fs::path& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {status.st_uid, status.st_gid, status.st_mode & 07777};
}

// A scratch directory that any user may write in, holding an archive and a net.log, and the old
// output file of `owner`, `group` and `mode`.
void set_up(const e2e::scratch_dir& dir, const replaced_output& output, mode_t mode) {
    dir.write("netlog.vtb",
              history_test::archive({call_at("Corvanet", "00417", "26/12/19", "10:00:00")}));
    dir.write("net.log", "01/01/94\r\n");
    dir.write(output.file, "the old file\n");
    ASSERT_EQ(chown((dir / output.file).c_str(), old_owner, old_group), 0);
    ASSERT_EQ(chmod((dir / output.file).c_str(), mode), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
}

// The arguments that run the output's program as the user `nobody` with the given groups.
std::vector<std::string> as_nobody(const replaced_output& output, const std::string& groups) {
    std::vector<std::string> args = {"--reuid=" + std::to_string(nobody),
                                     "--regid=" + std::to_string(nobody)};
    if (groups.empty()) {
        args.emplace_back("--clear-groups");
    } else {
        args.push_back("--groups=" + groups);
    }
    args.push_back(output.program->string());
    args.insert(args.end(), output.args.begin(), output.args.end());
    return args;
}

TEST(ReplacedFiles, RootKeepsTheOwnerGroupAndModeOfTheOldFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file another owner";
    }
    for (const replaced_output& output : outputs) {
        SCOPED_TRACE(output.file);
        e2e::scratch_dir dir;
        set_up(dir, output, 0640);
        const e2e::run_result run = e2e::run(*output.program, output.args, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const file_owner now = owner_of(dir / output.file);
        EXPECT_EQ(now.owner, old_owner);
        EXPECT_EQ(now.group, old_group);
        EXPECT_EQ(now.mode, 0640u);
        EXPECT_NE(e2e::read_file(dir / output.file), "the old file\n");
    }
}

// A user who may write the old file but not give its owner or group: the file is replaced with
// the user's own, with the old mode, and one warning says what was not kept.
TEST(ReplacedFiles, AnotherUserReplacesTheFileAndIsToldWhatItCouldNotKeep) {
    if (geteuid() != 0 || !fs::exists(setpriv)) {
        GTEST_SKIP() << "needs root and setpriv (util-linux) to run as another user";
    }
    const struct {
        std::string groups; // nobody's supplementary groups
        mode_t mode;
        gid_t group; // the new file's group
        const char* lost;
    } users[] = {
        {"", 0666, nobody, "owner and group"},
        {std::to_string(old_group), 0664, old_group, "owner"},
    };
    for (const auto& user : users) {
        for (const replaced_output& output : outputs) {
            SCOPED_TRACE(std::string(output.file) + " as nobody of groups '" + user.groups + "'");
            e2e::scratch_dir dir;
            set_up(dir, output, user.mode);
            const e2e::run_result run =
                e2e::run(setpriv, as_nobody(output, user.groups), dir.path());
            EXPECT_EQ(run.status, 0) << run.err;
            const std::string program = output.program == &vantor ? "vantor" : "nethist";
            EXPECT_EQ(run.err, program + ": warning: I could not keep the " + user.lost +
                                   " of the file \"" + output.file +
                                   "\": Operation not permitted\n");
            const file_owner now = owner_of(dir / output.file);
            EXPECT_EQ(now.owner, nobody);
            EXPECT_EQ(now.group, user.group);
            EXPECT_EQ(now.mode, user.mode);
            EXPECT_NE(e2e::read_file(dir / output.file), "the old file\n");
        }
    }
}

// A file that did not stand before is the process's own, of the mode the umask leaves.
TEST(ReplacedFiles, ANewFileTakesTheUmasksMode) {
    const mode_t umask_was = umask(027);
    for (const replaced_output& output : outputs) {
        SCOPED_TRACE(output.file);
        e2e::scratch_dir dir;
        dir.write("netlog.vtb",
                  history_test::archive({call_at("Corvanet", "00417", "26/12/19", "10:00:00")}));
        dir.write("net.log", "01/01/94\r\n");
        const e2e::run_result run = e2e::run(*output.program, output.args, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const file_owner now = owner_of(dir / output.file);
        EXPECT_EQ(now.owner, geteuid());
        EXPECT_EQ(now.mode, 0640u);
    }
    umask(umask_was);
}

} // namespace
