// Implementation details: the recorder keeps a model of the directory's files, changed as the
// changes are recorded; at a flush the file on the disk is compared with the model, and what a
// stream wrote by itself shows as the difference.
#include "power_cut.h"

#include "platform.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace power_cut {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t sector = 512;

std::string read_whole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void apply_change(file_map& files, const change& c) {
    switch (c.what) {
    case change::kind::write: {
        std::string& data = files[c.name];
        const std::size_t offset = static_cast<std::size_t>(c.offset);
        if (data.size() < offset + c.bytes.size()) {
            data.resize(offset + c.bytes.size(), '\0');
        }
        data.replace(offset, c.bytes.size(), c.bytes);
        break;
    }
    case change::kind::resize:
        files[c.name].resize(static_cast<std::size_t>(c.offset), '\0');
        break;
    case change::kind::flush:
        break;
    case change::kind::rename: {
        std::string data = std::move(files[c.name]);
        files.erase(c.name);
        files[c.to] = std::move(data);
        break;
    }
    }
}

change make(change::kind what, std::string name, std::string to = {}, std::uint64_t offset = 0,
            std::string bytes = {}) {
    change c;
    c.what = what;
    c.name = std::move(name);
    c.to = std::move(to);
    c.offset = offset;
    c.bytes = std::move(bytes);
    return c;
}

struct recorder {
    fs::path dir;
    file_map model;
    std::vector<change> changes;

    void add(change c) {
        apply_change(model, c);
        changes.push_back(std::move(c));
    }

    // The name in the directory of the file an open stream writes; empty for any other stream.
    std::string name_of(std::FILE* file) const {
        const std::optional<platform::file_identity> id = platform::identity_of(file);
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            if (id && platform::identity_of(entry.path()) == id) {
                return entry.path().filename().string();
            }
        }
        return {};
    }

    // What a stream wrote without the platform layer, as the writes that make the model the file.
    void catch_up(const std::string& name) {
        const std::string actual = read_whole(dir / name);
        const std::string& known = model[name];
        if (actual == known) {
            return;
        }
        if (actual.size() < known.size()) {
            add(make(change::kind::resize, name, {}, actual.size()));
        }
        const std::string& now = model[name];
        const auto differ = std::mismatch(actual.begin(), actual.end(), now.begin(), now.end());
        const auto at = static_cast<std::size_t>(differ.first - actual.begin());
        if (at < actual.size()) {
            add(make(change::kind::write, name, {}, at, actual.substr(at)));
        }
    }

    void see(const platform::file_change& c) {
        using kind = platform::file_change::kind;
        switch (c.what) {
        case kind::write:
            if (const std::string name = name_of(c.file); !name.empty()) {
                add(make(change::kind::write, name, {}, c.offset, std::string(c.bytes)));
            }
            break;
        case kind::resize:
            add(make(change::kind::resize, c.path.filename().string(), {}, c.offset));
            break;
        case kind::flush:
            if (const std::string name = name_of(c.file); !name.empty()) {
                catch_up(name);
                add(make(change::kind::flush, name));
            }
            break;
        case kind::flush_directory:
            break; // changes reach the disk in order: a name is there once its change is
        case kind::replace:
            add(make(change::kind::rename, c.path.filename().string(), c.to.filename().string()));
            break;
        }
    }
};

recorder* active = nullptr;

void watch(const platform::file_change& c) {
    active->see(c);
}

std::string describe(const change& c) {
    std::ostringstream text;
    switch (c.what) {
    case change::kind::write:
        text << "write of " << c.bytes.size() << " bytes at " << c.offset << " of " << c.name;
        break;
    case change::kind::resize:
        text << "resize of " << c.name << " to " << c.offset;
        break;
    case change::kind::flush:
        text << "flush of " << c.name;
        break;
    case change::kind::rename:
        text << "rename of " << c.name << " to " << c.to;
        break;
    }
    return text.str();
}

// The byte ranges written to each file since its last flush.
using ranges = std::map<std::string, std::vector<std::pair<std::uint64_t, std::uint64_t>>>;

void track(ranges& unflushed, const change& c) {
    switch (c.what) {
    case change::kind::write:
        unflushed[c.name].emplace_back(c.offset, c.offset + c.bytes.size());
        break;
    case change::kind::resize:
        break; // ranges past the end are clipped where they are used
    case change::kind::flush:
        unflushed.erase(c.name);
        break;
    case change::kind::rename:
        if (const auto it = unflushed.find(c.name); it != unflushed.end()) {
            unflushed[c.to] = std::move(it->second);
            unflushed.erase(c.name);
        } else {
            unflushed.erase(c.to);
        }
        break;
    }
}

// `files` with the unflushed data of `name` in [from, to) read back as NUL bytes.
file_map zeroed(file_map files, const ranges& unflushed, const std::string& name,
                std::uint64_t from, std::uint64_t to = UINT64_MAX) {
    std::string& data = files[name];
    for (const auto& [first, last] : unflushed.at(name)) {
        const std::uint64_t begin = std::max(first, from);
        const std::uint64_t end = std::min<std::uint64_t>({last, data.size(), to});
        if (begin < end) {
            std::fill(data.begin() + static_cast<std::ptrdiff_t>(begin),
                      data.begin() + static_cast<std::ptrdiff_t>(end), '\0');
        }
    }
    return files;
}

// Hands each state to the check once, built and dropped one at a time.
class state_list {
  public:
    explicit state_list(const std::function<void(const state&)>& check) : check_(check) {}
    void add(std::string how, const file_map& files) {
        std::string all;
        for (const auto& [name, data] : files) {
            all += name + '\0' + std::to_string(data.size()) + '\0' + data;
        }
        if (seen_.insert(std::hash<std::string>{}(all)).second) {
            check_({std::move(how), files});
        }
    }
    std::size_t count() const {
        return seen_.size();
    }

  private:
    const std::function<void(const state&)>& check_;
    std::set<std::size_t> seen_;
};

// The last write `c`, applied to `files` up to each 512-byte boundary inside it.
void add_torn(state_list& out, const file_map& files, const change& c, const std::string& how) {
    const std::uint64_t end = c.offset + c.bytes.size();
    for (std::uint64_t b = (c.offset / sector + 1) * sector; b < end; b += sector) {
        file_map torn = files;
        change part = c;
        part.bytes.resize(static_cast<std::size_t>(b - c.offset));
        apply_change(torn, part);
        out.add(how + ", torn at byte " + std::to_string(b), torn);
    }
}

// The unflushed data read back as NUL bytes, all of it, and where the changes are about to be
// flushed (or end) also from each 512-byte boundary on, the data before it on the disk.
void add_unwritten(state_list& out, const file_map& files, const ranges& unflushed,
                   const std::string& how, bool each_boundary) {
    for (const auto& [name, written] : unflushed) {
        out.add(how + ", the unflushed data of " + name + " as NUL bytes",
                zeroed(files, unflushed, name, 0));
        if (!each_boundary || written.empty()) {
            continue;
        }
        std::uint64_t first = written.front().first;
        std::uint64_t last = 0;
        for (const auto& range : written) {
            first = std::min(first, range.first);
            last = std::max(last, range.second);
        }
        for (std::uint64_t b = (first / sector + 1) * sector; b < last; b += sector) {
            out.add(how + ", the unflushed data of " + name + " from byte " + std::to_string(b) +
                        " as NUL bytes",
                    zeroed(files, unflushed, name, b));
        }
        // Blocks out of order: one or two blocks of the data still NUL bytes, those after them on
        // the disk.
        for (std::uint64_t b = first; b < last; b = (b / sector + 1) * sector) {
            for (std::uint64_t blocks = 1; blocks <= 2; ++blocks) {
                const std::uint64_t to = (b / sector + blocks) * sector;
                if (to < last) {
                    out.add(how + ", the unflushed data of " + name + " in [" + std::to_string(b) +
                                ", " + std::to_string(to) + ") as NUL bytes",
                            zeroed(files, unflushed, name, b, to));
                }
            }
        }
    }
}

} // namespace

file_map files_of(const fs::path& dir) {
    file_map files;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = read_whole(entry.path());
        }
    }
    return files;
}

std::vector<change> record(const fs::path& dir, const std::function<void()>& run) {
    recorder r{dir, files_of(dir), {}};
    active = &r;
    platform::watch_file_changes(watch);
    run();
    platform::watch_file_changes(nullptr);
    active = nullptr;
    return std::move(r.changes);
}

std::size_t for_each_state(const file_map& before, const std::vector<change>& changes,
                           const std::function<void(const state&)>& check) {
    state_list out(check);
    file_map files = before;
    ranges unflushed;
    out.add("before the first change", files);
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const change& c = changes[i];
        const std::string how = "change " + std::to_string(i + 1) + " of " +
                                std::to_string(changes.size()) + " (" + describe(c) + ")";
        if (c.what == change::kind::write) {
            add_torn(out, files, c, "before " + how);
        }
        apply_change(files, c);
        track(unflushed, c);
        out.add("after " + how, files);
        const bool flush_next =
            i + 1 == changes.size() || changes[i + 1].what == change::kind::flush;
        add_unwritten(out, files, unflushed, "after " + how, flush_next);
    }
    return out.count();
}

} // namespace power_cut
