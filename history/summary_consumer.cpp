// Totals the calls per group with the workers, then writes the summary in the chosen form.
#include "summary_consumer.h"

#include <vector>

#include "output/bars.h"
#include "output/csv_output.h"
#include "output/json_output.h"
#include "output/shown_nodes.h"
#include "output/shown_text.h"
#include "output/summary_table.h"
#include "page/summary_page.h"
#include "summary/row_order.h"
#include "summary/segmented_summary.h"

namespace nethist {

namespace {

// A summary's workers total 65536 records (3.75 MiB) apart before their totals join the
// summary's.
constexpr std::size_t summary_segment_records = std::size_t{1} << 16;

// Runs in two phases: workers add records and end segments side by side, then finish, once they
// are all done, turns the totals into one summary and writes it. The totals sit in an optional so
// that finish can free them early.
class summary_consumer final : public call_consumer {
  public:
    summary_consumer(const run_options& options, summary_form form, std::FILE* out,
                     progress_line& progress, unsigned workers)
        : options_(options), form_(form), out_(out), progress_(progress), found_(workers) {
        totals_.emplace(options.grouping_or_month(), options.rounded, workers);
        // Nodes whose names show the same are one node.
        totals_->set_naming([encoding = options.select.encoding](const node_key& key) {
            // The encoding is the one finish gives to show_names, so nodes counted as one are
            // those whose names the output shows alike.
            return shown_node_name(key, encoding);
        });
    }

    std::size_t segment_records() const override {
        return summary_segment_records;
    }
    // Each worker adds to its own element of found_, so no lock is needed here; `worker` must be
    // below the count given to the constructor.
    void add_records(unsigned worker, std::span<const char> records) override {
        found_[worker] += totals_->add_records(worker, records, options_.select);
    }
    // The number returned can fall below the count of workers at the start; the tallies of workers
    // that stop stay in found_ and still count.
    unsigned end_segment(unsigned worker) override {
        return totals_->end_segment(worker);
    }
    // Reads every worker's tally without a lock, so no worker may be adding records meanwhile.
    record_tally found() const override {
        record_tally all;
        for (const record_tally& found : found_) {
            all += found;
        }
        return all;
    }
    consumer_result finish(const scan_result& scanned) override;

  private:
    std::optional<output_failure> write(const summary& s);

    const run_options& options_;
    summary_form form_;
    std::FILE* out_;
    progress_line& progress_;
    std::optional<segmented_summary> totals_;
    std::vector<record_tally> found_; // per worker
    std::optional<output_not_kept> not_kept_;
};

// Can run only once with a scan that was read, since it empties totals_. After a scan that was not
// read, the result carries just the tally and nothing is written.
consumer_result summary_consumer::finish(const scan_result& scanned) {
    consumer_result result;
    result.found = found();
    std::optional<summary> s =
        scanned.read ? std::optional<summary>(totals_->finish()) : std::nullopt;
    // The totals go before the summary is written, and their memory with them.
    totals_.reset();
    // Cleared ahead of the test below, so the progress line goes away even when there is no
    // summary.
    progress_.clear();
    if (!s) {
        result.read = false;
        return result;
    }
    // Every writer of the summary shows the names decoded, with controls made visible.
    show_names(*s, options_.select.encoding);
    // Comes after show_names, which settles the names to compare, and before the ranking, so that
    // a joined row is ranked by its whole sum.
    join_rows_of_one_name(*s);
    if (options_.top) {
        keep_top_rows(*s, *options_.top, options_.sort.value_or(row_order::kilobytes));
    } else if (options_.sort) {
        // With neither a top count nor a sort, the rows keep the order they have.
        order_rows(*s, *options_.sort);
    }
    // For a page, write also sets not_kept_, so it has to run before that is copied.
    result.failed = write(*s);
    result.not_kept = not_kept_;
    return result;
}

// Only the page can return a failure; the other forms go to out_ and give nullopt.
std::optional<output_failure> summary_consumer::write(const summary& s) {
    switch (form_) {
    case summary_form::table:
        write_summary_table(out_, s, options_.files_named(), options_.select, std::nullopt);
        break;
    case summary_form::bars:
        write_summary_table(out_, s, options_.files_named(), options_.select,
                            options_.ascii_bars ? bar_charset::ascii : bar_charset::unicode);
        break;
    case summary_form::csv:
        write_summary_csv(out_, s, options_.top.has_value());
        break;
    case summary_form::json:
        write_summary_json(out_, s, options_.files, options_.select);
        break;
    case summary_form::page: {
        const files::write_outcome written = write_summary_page_file(
            options_.output_file, s, options_.files_named(), options_.select);
        not_kept_ = not_kept_of(written, options_.output_file);
        return failure_of(written, options_.output_file);
    }
    }
    return std::nullopt;
}

} // namespace

// The consumer keeps references to `options` and `progress` and the pointer `out`, so all three
// must outlive it.
std::unique_ptr<call_consumer> make_summary_consumer(const run_options& options, summary_form form,
                                                     std::FILE* out, progress_line& progress,
                                                     unsigned workers) {
    return std::make_unique<summary_consumer>(options, form, out, progress, workers);
}

} // namespace nethist
