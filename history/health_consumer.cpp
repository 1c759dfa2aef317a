// Gathers the calls per node for link health, judges them at "now" and writes the report.
#include "health_consumer.h"

#include <deque>

#include "health/health_tally.h"
#include "output/health_check.h"
#include "output/health_metrics.h"
#include "output/health_output.h"
#include "output/output_file.h"
#include "output/output_text.h"
#include "output/shown_nodes.h"
#include "page/health_page.h"
#include "text/outside_text.h"

namespace nethist {

namespace {

// Segments of 262144 records (15 MiB): each worker's tally holds the nodes of its segment, which
// join the run's tally one segment after another, so that fewer and longer segments leave less
// of the run to that one join at a time.
constexpr std::size_t health_segment_records = std::size_t{1} << 18;

class health_consumer final : public call_consumer {
  public:
    health_consumer(const run_options& options, health_form form, std::FILE* out,
                    progress_line& progress, unsigned workers)
        : options_(options), form_(form), out_(out), progress_(progress) {
        report_.now = options.now;
        report_.window = window_for(options.select.first_day, options.select.last_day, options.now);
        report_.fixed = options.limits;
        report_.quality_fixed = options.quality_limits;
        report_.forget_days = options.forget_days;
        workers_.assign(workers, health_tally(options.select, report_.window));
        total_.emplace(options.select, report_.window);
    }

    std::size_t segment_records() const override {
        return health_segment_records;
    }
    void add_records(unsigned worker, std::span<const char> records) override {
        workers_[worker].add_records(records);
    }
    unsigned end_segment(unsigned worker) override {
        total_->join(workers_[worker]);
        return every_worker;
    }
    record_tally found() const override {
        return total_->found();
    }
    consumer_result finish(const scan_result& scanned) override;

  private:
    std::optional<output_failure> write();
    std::optional<output_failure> write_metrics();
    std::optional<output_failure> write_page();

    const run_options& options_;
    health_form form_;
    std::FILE* out_;
    progress_line& progress_;
    health_report report_;
    std::deque<health_tally> workers_;
    std::optional<health_tally> total_;
    int status_ = 0;
    std::optional<output_not_kept> not_kept_;
};

consumer_result health_consumer::finish(const scan_result& scanned) {
    consumer_result result;
    progress_.clear();
    result.found = total_->found();
    if (!scanned.read) {
        result.read = false;
        return result;
    }
    report_.archive = total_->counts();
    report_.archive.torn_bytes = scanned.torn_bytes;
    report_.archive.lost_places = scanned.places.left_out_records;
    // Nodes whose names show the same are one node.
    std::vector<node_tally> heard = one_per_shown_node(total_->nodes(), options_.select.encoding);
    const std::size_t heard_count = heard.size();
    report_.nodes = judge_nodes(std::move(heard), report_.now, options_.limits,
                                options_.forget_days, options_.quality_limits);
    report_.forgotten = heard_count - report_.nodes.size();
    for (node_health& n : report_.nodes) {
        n.network = shown_text(n.calls.network(), options_.select.encoding);
        // A node field that is no number may hold any byte, control bytes among them.
        n.node = shown_text(n.calls.node_text(), options_.select.encoding);
    }
    total_.reset();
    workers_.clear();
    result.failed = write();
    result.not_kept = not_kept_;
    result.status = status_;
    return result;
}

std::optional<output_failure> health_consumer::write() {
    switch (form_) {
    case health_form::table:
        write_health_table(out_, report_, options_.files_named(), options_.select);
        break;
    case health_form::csv:
        write_health_csv(out_, report_);
        break;
    case health_form::json:
        write_health_json(out_, report_, options_.files);
        break;
    case health_form::check: {
        const check_result check = health_check(report_);
        write_line(out_, check.line);
        status_ = static_cast<int>(check.status);
        break;
    }
    case health_form::metrics:
        return write_metrics();
    case health_form::page:
        return write_page();
    }
    return std::nullopt;
}

// The metrics written whole (a scrape sees the old file or the new one), with the line ends of
// their format on every system.
std::optional<output_failure> health_consumer::write_metrics() {
    const files::write_outcome written =
        write_file_whole(platform::path_of(options_.output_file), platform::file_content::binary,
                         [&](std::FILE* file) {
                             local_instants instants;
                             write_health_metrics(file, report_, [&](date_time m) {
                                 return instants.of(m).value_or(0);
                             });
                             return true;
                         });
    not_kept_ = not_kept_of(written, options_.output_file);
    return failure_of(written, options_.output_file);
}

// The page written whole, as the summary's page is (a web server serves the old or the new).
std::optional<output_failure> health_consumer::write_page() {
    const files::write_outcome written = write_health_page_file(
        options_.output_file, report_, options_.files_named(), options_.select);
    not_kept_ = not_kept_of(written, options_.output_file);
    return failure_of(written, options_.output_file);
}

} // namespace

std::unique_ptr<call_consumer> make_health_consumer(const run_options& options, health_form form,
                                                    std::FILE* out, progress_line& progress,
                                                    unsigned workers) {
    return std::make_unique<health_consumer>(options, form, out, progress, workers);
}

} // namespace nethist
