// The platform layer: locks between two streams of one file (as between two processes), the
// exclusive create, the flushes.
#include "platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test_support::file_ptr;
using test_support::open_file;
using test_support::read_file;
using test_support::scratch_dir;

// A lock taken in another thread on its own stream of the file, as a second process would.
class waiting_lock {
  public:
    // The stream is opened by the calling thread, and the new thread starts only in the body, when
    // the other members it uses are already initialised.
    waiting_lock(const fs::path& file, const char* open_mode, platform::lock_mode mode)
        : file_(open_file(file, open_mode)) {
        thread_ = std::thread([this, mode] {
            // The status is stored before the flag, so whoever sees granted_ true also reads the
            // final status. The flag is set whenever lock_file returns, even on failure, so a test
            // that needs the lock itself checks status() too.
            status_ = platform::lock_file(file_.get(), mode);
            granted_ = true;
        });
    }
    // The join lasts until lock_file returns, so a test must let go of every conflicting lock
    // before this object is destroyed, or it hangs. The stream closes only after the join, when
    // the thread no longer uses it.
    ~waiting_lock() {
        thread_.join();
    }
    // The running thread holds this object's address, so the object must stay where it is.
    waiting_lock(const waiting_lock&) = delete;
    waiting_lock& operator=(const waiting_lock&) = delete;

    // Whether the lock has been granted within `patience`.
    bool granted_within(std::chrono::milliseconds patience) const {
        // A granted lock ends the wait within about 5 ms, so a patience of 10s costs that long
        // only when the lock fails to come. A test that expects no grant spends its whole
        // patience.
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!granted_ && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        // The flag is read once more, so a grant that arrives during the last sleep still counts.
        return granted_;
    }
    platform::lock_status status() const {
        return status_;
    }

  private:
    file_ptr file_;
    std::atomic<bool> granted_ = false;
    // This stays failed until the call returns, so a status read too early is not taken for a held
    // lock.
    std::atomic<platform::lock_status> status_ = platform::lock_status::failed;
    std::thread thread_;
};

// GoogleTest builds a new fixture for each test, so each starts with its own directory and a
// ten-byte data file, and changes made by one test do not reach another.
class platform_test : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(data(), std::ios::binary) << "0123456789";
    }
    fs::path data() const {
        return dir_.path() / "data";
    }
    scratch_dir dir_;
};

TEST_F(platform_test, exclusive_lock_waits_for_the_holder_to_close_the_file) {
    file_ptr holder = open_file(data(), "ab");
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    const waiting_lock second(data(), "ab", platform::lock_mode::exclusive);
    EXPECT_FALSE(second.granted_within(200ms));
    // Closing the stream is the only release here; there is no unlock_file call. It must also come
    // before the end of the test, because `second` is destroyed first and its destructor waits for
    // the lock.
    holder.reset();
    EXPECT_TRUE(second.granted_within(10s));
    EXPECT_EQ(second.status(), platform::lock_status::held);
}

// A try never waits: it takes what lock_file would take at once, and gives nothing while a
// conflicting lock stands, leaving the file unlocked by it.
TEST_F(platform_test, try_lock_takes_a_free_lock_and_gives_nothing_while_one_conflicts) {
    using platform::lock_mode;
    struct case_ {
        lock_mode held;
        lock_mode tried;
        bool conflicts;
    };
    // Only shared with shared goes together. The three other pairs conflict, whichever side holds
    // the exclusive lock.
    for (const case_ c : {case_{lock_mode::shared, lock_mode::shared, false},
                          case_{lock_mode::shared, lock_mode::exclusive, true},
                          case_{lock_mode::exclusive, lock_mode::shared, true},
                          case_{lock_mode::exclusive, lock_mode::exclusive, true}}) {
        file_ptr holder = open_file(data(), "rb");
        ASSERT_EQ(platform::lock_file(holder.get(), c.held), platform::lock_status::held);
        const file_ptr second = open_file(data(), "rb");
        const std::optional<platform::lock_status> tried =
            platform::try_lock_file(second.get(), c.tried);
        if (c.conflicts) {
            EXPECT_FALSE(tried.has_value());
            holder.reset();
            // The stream that was refused tries again, which shows that the refusal came from the
            // holder and left the stream usable.
            EXPECT_EQ(platform::try_lock_file(second.get(), c.tried), platform::lock_status::held);
        } else {
            // An empty optional is not equal to held, so this also fails when the try gave
            // nothing.
            EXPECT_EQ(tried, platform::lock_status::held);
        }
    }
}

TEST_F(platform_test, shared_locks_go_together_and_keep_an_exclusive_one_waiting) {
    const file_ptr first = open_file(data(), "rb");
    file_ptr second = open_file(data(), "rb");
    ASSERT_EQ(platform::lock_file(first.get(), platform::lock_mode::shared),
              platform::lock_status::held);
    ASSERT_EQ(platform::lock_file(second.get(), platform::lock_mode::shared),
              platform::lock_status::held);
    {
        // The block ends the writer's life before the shared lock below is asked for. Its
        // destructor closes the stream and so frees the exclusive lock; otherwise that lock_file
        // call would wait without end.
        const waiting_lock writer(data(), "ab", platform::lock_mode::exclusive);
        EXPECT_FALSE(writer.granted_within(200ms));
        // The first lock is given up without closing its stream, which is locked again at the end.
        // The second shared lock alone must still hold the writer back.
        platform::unlock_file(first.get());
        EXPECT_FALSE(writer.granted_within(100ms));
        second.reset();
        EXPECT_TRUE(writer.granted_within(10s));
    }
    // Once the exclusive holder has gone, a shared lock is granted again.
    EXPECT_EQ(platform::lock_file(first.get(), platform::lock_mode::shared),
              platform::lock_status::held);
}

// Some locks, such as POSIX record locks, need a descriptor open for writing before they grant
// exclusive access; this one must not.
TEST_F(platform_test, a_file_opened_for_reading_only_can_be_locked_exclusively) {
    const file_ptr reader = open_file(data(), "rb");
    EXPECT_EQ(platform::lock_file(reader.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
}

// A process-wide record lock would be dropped here, when another stream of the file is closed.
TEST_F(platform_test, closing_another_stream_of_the_file_keeps_the_lock) {
    file_ptr holder = open_file(data(), "ab");
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    // The second stream is opened and closed at once, while the holder stays open. The shared
    // request that follows must still wait for the holder.
    open_file(data(), "rb").reset();
    const waiting_lock second(data(), "rb", platform::lock_mode::shared);
    EXPECT_FALSE(second.granted_within(200ms));
    holder.reset();
    EXPECT_TRUE(second.granted_within(10s));
}

// The lock leaves every byte of the file readable and writable by other streams.
TEST_F(platform_test, the_lock_changes_nothing_and_stops_no_reader_or_writer) {
    const file_ptr holder = open_file(data(), "ab");
    ASSERT_EQ(platform::lock_file(holder.get(), platform::lock_mode::exclusive),
              platform::lock_status::held);
    {
        const file_ptr writer = open_file(data(), "ab");
        ASSERT_NE(writer, nullptr);
        // The text may stay in the stream's buffer, so the fflush below is the step where a lock
        // enforced on the bytes would refuse the write.
        EXPECT_GE(std::fputs("ab", writer.get()), 0);
        EXPECT_EQ(std::fflush(writer.get()), 0);
    }
    EXPECT_EQ(read_file(data()), "0123456789ab");
    // A default-made iterator marks the end, so the distance counts the entries. Just one means
    // that locking put no extra file beside the data.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(platform_test, exclusive_create_makes_a_new_file) {
    // The result is a plain FILE pointer that the caller must close. Closing it also writes the
    // buffered line out before the file is read back.
    std::FILE* created =
        platform::create_exclusive(dir_.path() / "new", platform::file_content::binary);
    ASSERT_NE(created, nullptr);
    EXPECT_GE(std::fputs("line\n", created), 0);
    EXPECT_EQ(std::fclose(created), 0);
    EXPECT_EQ(read_file(dir_.path() / "new"), "line\n");
}

TEST_F(platform_test, exclusive_create_fails_on_a_file_a_directory_or_a_link) {
    fs::create_directory(dir_.path() / "dir");
    std::error_code ec;
    // The error code keeps a system that refuses links from throwing. The first link decides
    // whether both link names are tried.
    fs::create_symlink(data(), dir_.path() / "link", ec);
    const bool have_link = !ec;
    fs::create_symlink(dir_.path() / "absent", dir_.path() / "dangling", ec);
    std::vector<const char*> names = {"data", "dir"};
    if (have_link) {
        names.insert(names.end(), {"link", "dangling"});
    }
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::FILE* created =
            platform::create_exclusive(dir_.path() / name, platform::file_content::text);
        EXPECT_EQ(created, nullptr);
        if (created != nullptr) {
            std::fclose(created);
        }
    }
    EXPECT_EQ(read_file(data()), "0123456789");
    // The dangling link points at "absent", so a create that followed the link would have made
    // that file.
    EXPECT_FALSE(fs::exists(dir_.path() / "absent"));
    if (!have_link) {
        GTEST_SKIP() << "links cannot be created here; only the file and directory were tried";
    }
}

TEST_F(platform_test, flushes_succeed_on_a_file_and_its_directory) {
    const file_ptr file = open_file(data(), "ab");
    ASSERT_GE(std::fputs("more", file.get()), 0);
    EXPECT_TRUE(platform::flush_to_disk(file.get()));
    // The stream is still open, and read_file sees "more" only if flush_to_disk also emptied the
    // stream's own buffer.
    EXPECT_EQ(read_file(data()), "0123456789more");
    EXPECT_TRUE(platform::flush_directory(dir_.path()));
}

// One file by any name and stream, another file apart, nothing for a name that leads nowhere.
TEST_F(platform_test, a_file_has_one_identity_by_every_name_and_stream) {
    // The other file has the same ten bytes, so an identity drawn from size or content would
    // wrongly match.
    std::ofstream(dir_.path() / "other", std::ios::binary) << "0123456789";
    const file_ptr reader = open_file(data(), "rb");
    const file_ptr writer = open_file(data(), "ab");
    const file_ptr other = open_file(dir_.path() / "other", "rb");
    const std::optional<platform::file_identity> identity = platform::identity_of(reader.get());
    ASSERT_TRUE(identity);
    EXPECT_EQ(platform::identity_of(writer.get()), identity);
    EXPECT_EQ(platform::identity_of(data()), identity);
    EXPECT_EQ(platform::identity_of(dir_.path() / "." / "data"), identity);
    EXPECT_NE(platform::identity_of(other.get()), identity);
    EXPECT_NE(platform::identity_of(dir_.path() / "other"), identity);
    EXPECT_FALSE(platform::identity_of(dir_.path() / "absent"));
    std::error_code ec;
    fs::create_hard_link(data(), dir_.path() / "hard", ec);
    if (ec) {
        GTEST_SKIP() << "hard links cannot be made here; names of one file not tried";
    }
    EXPECT_EQ(platform::identity_of(dir_.path() / "hard"), identity);
}

// Two temporary files at once are two files, each reading back what was written to it.
TEST_F(platform_test, temporary_files_are_each_a_file_of_their_own) {
    const file_ptr first(platform::open_temporary_file());
    const file_ptr second(platform::open_temporary_file());
    ASSERT_TRUE(first && second);
    EXPECT_NE(platform::identity_of(first.get()), platform::identity_of(second.get()));
    // The carriage return, line feed and 0x1A byte would be altered or end the reading in a
    // Windows text stream, so they come back whole only from a binary one.
    for (const auto& [file, text] : {std::pair{first.get(), std::string("first\r\n\x1a")},
                                     std::pair{second.get(), std::string("second")}}) {
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
        // The C library requires a flush or a repositioning between writing and reading on one
        // stream.
        ASSERT_EQ(std::fflush(file), 0);
        std::rewind(file);
        // The buffer has one byte more than was written, so a file that holds too much gives a
        // longer text and fails the comparison.
        std::string back(text.size() + 1, '\0');
        back.resize(std::fread(back.data(), 1, back.size(), file));
        EXPECT_EQ(back, text);
    }
}

TEST_F(platform_test, size_of_an_open_file_is_its_size_now) {
    const file_ptr reader = open_file(data(), "rb");
    EXPECT_EQ(platform::size_of(reader.get()), 10U);
    const file_ptr writer = open_file(data(), "ab");
    ASSERT_GE(std::fputs("more", writer.get()), 0);
    // Without the flush the four new bytes could still sit in the writer's buffer. With it the
    // reader's stream must report 10 + 4 = 14, though it was opened before the write.
    ASSERT_EQ(std::fflush(writer.get()), 0);
    EXPECT_EQ(platform::size_of(reader.get()), 14U);
    // The open file, not what the name leads to by now.
    std::error_code ec;
    fs::rename(data(), dir_.path() / "renamed", ec);
    if (ec) {
        GTEST_SKIP() << "an open file cannot be renamed here: not tried with another at its name";
    }
    // A new one-byte file now has the old name, so a size looked up by name would be 1 instead of
    // 14.
    std::ofstream(data(), std::ios::binary) << "x";
    EXPECT_EQ(platform::size_of(reader.get()), 14U);
}

TEST_F(platform_test, replace_file_puts_one_file_in_the_place_of_another) {
    std::ofstream(dir_.path() / "new", std::ios::binary) << "new";
    ASSERT_TRUE(platform::replace_file(dir_.path() / "new", data()));
    EXPECT_EQ(read_file(data()), "new");
    EXPECT_FALSE(fs::exists(dir_.path() / "new"));
    // Into a place that is free, too; and a file that is not there replaces nothing.
    ASSERT_TRUE(platform::replace_file(data(), dir_.path() / "moved"));
    EXPECT_EQ(read_file(dir_.path() / "moved"), "new");
    // A failed replacement must leave the target as it was, which the next line checks.
    EXPECT_FALSE(platform::replace_file(dir_.path() / "absent", dir_.path() / "moved"));
    EXPECT_EQ(read_file(dir_.path() / "moved"), "new");
}

TEST_F(platform_test, a_file_is_not_a_terminal) {
    const file_ptr file = open_file(data(), "rb");
    EXPECT_FALSE(platform::is_terminal(file.get()));
}

} // namespace

TEST_F(platform_test, reads_at_a_place_from_several_threads_and_leaves_the_stream_alone) {
    // 64 KiB of numbered bytes; eight threads each read every 7th stretch of 1000 bytes at once.
    std::string bytes(std::size_t{1} << 16, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The pattern repeats every 26 bytes and 1000 is not a multiple of 26, so neighbouring
        // stretches differ and a read at the wrong one shows.
        bytes[i] = static_cast<char>('a' + i * 7 % 26);
    }
    {
        std::ofstream out(data(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const file_ptr file = open_file(data(), "rb");
    // This moves the stream to byte 1, the place the last check expects to find it after all the
    // other reads.
    ASSERT_EQ(std::fgetc(file.get()), 'a');
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            std::vector<char> buffer(1000);
            // Thread t starts at t * 1000 and steps by 8000, so thread 1 reads at 1000, 9000,
            // 17000 and so on, and together the eight cover each stretch once.
            for (std::size_t at = static_cast<std::size_t>(t) * 1000; at < bytes.size();
                 at += 8000) {
                const std::optional<std::size_t> got =
                    platform::read_at(file.get(), at, buffer.data(), buffer.size());
                // The last stretch is short: the file has 65536 bytes, so the read at 65000 must
                // give 536.
                const std::size_t want = std::min<std::size_t>(1000, bytes.size() - at);
                if (!got || *got != want ||
                    std::string(buffer.data(), want) != bytes.substr(at, want)) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(wrong, 0);
    // Past the end nothing is read; the stream goes on where it was.
    char byte = 0;
    // Reading past the end is a success with zero bytes, not an empty optional.
    EXPECT_EQ(platform::read_at(file.get(), bytes.size() + 10, &byte, 1), std::size_t{0});
    EXPECT_EQ(std::fgetc(file.get()), bytes[1]);
}
