// Writes the selected calls one per line, each worker's segment in turn, in file order.
#include "line_consumer.h"

#include <deque>

#include "archive/selection.h"
#include "output/call_output.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/output_text.h"
#include "output/shown_text.h"

namespace nethist {

namespace {

// Lines are written out every 1024 records (60 KiB).
constexpr std::size_t line_segment_records = 1024;
// A JSON line is some 150 bytes, two and a half times a CSV line: its segments are half as long,
// so that each worker's block of lines stays about as small.
constexpr std::size_t json_segment_records = 512;

// A worker of a run that writes the selected calls; each in cache lines of its own, since it
// changes for every call.
struct alignas(64) line_worker {
    explicit line_worker(text_encoding encoding) : names(encoding) {}
    block_writer lines{nullptr};
    shown_names names;       // the network names of the list and the CSV, made once per name
    std::uint64_t count = 0; // net.log lines written
    record_tally found;
};

class line_consumer final : public call_consumer {
  public:
    line_consumer(const run_options& options, call_form form, std::FILE* out, unsigned workers)
        : options_(options), form_(form), out_(out) {
        for (unsigned i = 0; i < workers; ++i) {
            workers_.emplace_back(options.select.encoding);
        }
    }

    std::size_t segment_records() const override {
        switch (form_) {
        case call_form::json:
            return json_segment_records;
        case call_form::list:
        case call_form::csv:
        case call_form::net_log:
            return line_segment_records;
        }
        return line_segment_records;
    }
    void add_records(unsigned worker, std::span<const char> records) override;
    unsigned end_segment(unsigned /*worker*/) override {
        return every_worker;
    }
    // The heading comes with the first lines, or at the end: a file that proves to be no archive
    // gets none.
    void write_segment(unsigned worker) override {
        if (!workers_[worker].lines.empty()) {
            write_heading();
        }
        workers_[worker].lines.write_to(out_);
    }
    record_tally found() const override {
        record_tally all;
        for (const line_worker& w : workers_) {
            all += w.found;
        }
        return all;
    }
    consumer_result finish(const scan_result& scanned) override {
        consumer_result result;
        result.read = scanned.read;
        if (scanned.read) {
            write_heading();
        }
        for (const line_worker& w : workers_) {
            result.net_log_lines += w.count;
        }
        result.found = found();
        return result;
    }

  private:
    // Segments are written one at a time, in file order: the heading needs no lock.
    void write_heading() {
        if (heading_written_) {
            return;
        }
        heading_written_ = true;
        switch (form_) {
        case call_form::list:
            write_list_heading(out_);
            break;
        case call_form::csv:
            write_csv_call_heading(out_);
            break;
        case call_form::json:
        case call_form::net_log:
            break;
        }
    }

    const run_options& options_;
    call_form form_;
    std::FILE* out_;
    std::deque<line_worker> workers_;
    bool heading_written_ = false;
};

void line_consumer::add_records(unsigned worker, std::span<const char> records) {
    line_worker& w = workers_[worker];
    const bool rounded = options_.rounded;
    const auto each = [&](auto write) { w.found += visit_calls(records, options_.select, write); };
    switch (form_) {
    case call_form::list:
        each([&](const call& c) { write_list_line(w.lines, c, rounded, w.names); });
        break;
    case call_form::csv:
        each([&](const call& c) { write_csv_call(w.lines, c, rounded, w.names); });
        break;
    case call_form::json:
        each([&](const call& c) { write_json_call(w.lines, c, rounded, w.names); });
        break;
    case call_form::net_log:
        each([&](const call& c) {
            write_net_log_line(w.lines, c);
            ++w.count;
        });
        break;
    }
}

} // namespace

std::unique_ptr<call_consumer> make_line_consumer(const run_options& options, call_form form,
                                                  std::FILE* out, unsigned workers) {
    return std::make_unique<line_consumer>(options, form, out, workers);
}

} // namespace nethist
