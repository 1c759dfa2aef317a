// Implementation details: the lock is tried every 20 ms until the patience is spent, then taken
// with the blocking call, so that a lock released meanwhile is taken within 20 ms and no thread
// or timer is needed to say the line while the call blocks.
#include "lock_wait.h"

#include <optional>
#include <thread>

namespace vantorel {

// Retries only while the failure says the file is in use; another error, or `bound` spent, gives
// null with `reason` holding the last failure. After a success `reason` can still hold that of an
// earlier try, so it counts only with null.
std::FILE* open_or_say_waiting(const std::filesystem::path& file, const char* mode,
                               std::FILE* notices, std::string_view waiting_line,
                               std::chrono::milliseconds bound, platform::system_error& reason,
                               std::chrono::milliseconds patience) {
    constexpr std::chrono::milliseconds step{20};
    const auto start = std::chrono::steady_clock::now();
    bool said = false;
    while (true) {
        // Cleared before each try, so that the reason read after a failure is not one left by an
        // earlier call.
        platform::clear_system_error();
        if (std::FILE* opened = platform::open_file(file, mode); opened != nullptr) {
            return opened;
        }
        reason = platform::last_system_error();
        const auto waited = std::chrono::steady_clock::now() - start;
        if (!platform::is_in_use(reason) || waited >= bound) {
            return nullptr;
        }
        // Said at most once, and not at all when `patience` is no shorter than `bound`, as the
        // return above comes first.
        if (!said && waited >= patience) {
            std::fwrite(waiting_line.data(), 1, waiting_line.size(), notices);
            std::fflush(notices);
            said = true;
        }
        std::this_thread::sleep_for(step);
    }
}

// Empty when no try gave a status within `bound`; a status of whatever kind ends the wait at once.
std::optional<platform::lock_status> lock_within(std::FILE* file, platform::lock_mode mode,
                                                 std::chrono::milliseconds bound) {
    constexpr std::chrono::milliseconds step{20};
    const auto until = std::chrono::steady_clock::now() + bound;
    while (true) {
        const std::optional<platform::lock_status> tried = platform::try_lock_file(file, mode);
        // The clock is read after the try, so a `bound` of zero still tries once. With 50 ms the
        // tries fall at about 0, 20, 40 and 60 ms, the last one past the bound.
        if (tried || std::chrono::steady_clock::now() >= until) {
            return tried;
        }
        std::this_thread::sleep_for(step);
    }
}

platform::lock_status lock_or_say_waiting(std::FILE* file, platform::lock_mode mode,
                                          std::FILE* notices, std::string_view waiting_line,
                                          std::chrono::milliseconds patience) {
    constexpr std::chrono::milliseconds step{20};
    const auto until = std::chrono::steady_clock::now() + patience;
    while (true) {
        const std::optional<platform::lock_status> tried = platform::try_lock_file(file, mode);
        if (tried) {
            return *tried;
        }
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(step);
    }
    // Written and flushed before the blocking call, which may not return for long; a line still
    // buffered would stay unseen meanwhile.
    std::fwrite(waiting_line.data(), 1, waiting_line.size(), notices);
    std::fflush(notices);
    return platform::lock_file(file, mode);
}

} // namespace vantorel
