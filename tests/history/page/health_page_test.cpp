/*
 * Checks the HTML page written for a link health report: its heading notes, the row of each node,
 * the strip of days with a call and the bar of the silence. The reports are built by hand, so
 * states, limits and silences are inputs here and no judging takes place. Each page is captured as
 * one string and searched for exact markup, so even a change of attribute order in the writer
 * fails a test. A row's position serves as the start of further searches, which ties them to the
 * order of the rows.
 */
#include "page/health_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "scratch.h"

namespace nethist {
namespace {

std::string written(const health_report& report, const selection& selected = {}) {
    return test_support::captured(
        [&](std::FILE* file) { write_health_page(file, report, "netlog.vtb", selected); });
}

int day(int year, int month, int d) {
    return day_number({year, month, d});
}

// Counts one call per day. The silence is passed apart from the last call and not worked out from
// it, so a caller has to keep the two consistent.
node_health node(const std::string& network, const std::string& number, std::vector<int> days,
                 date_time last, double silence_days, link_state state) {
    node_health n;
    n.network = network;
    n.node = number;
    n.calls.days = std::move(days);
    n.calls.last = last;
    // Read from n.calls.days because the parameter has been moved from by now.
    n.calls.calls_to = n.calls.days.size();
    n.silence_seconds = static_cast<std::int64_t>(silence_days * seconds_per_day);
    n.limits = {2, 7};
    n.state = state;
    n.silence_state = state;
    if (state != link_state::ok) {
        n.reason = judgement::silence;
    }
    return n;
}

// The window of the ten days up to 2026-12-20 12:00: a node silent since before it, one that
// called on two of its days, and one with a name that is markup.
health_report report_of_three() {
    health_report report;
    report.now = {day(2026, 12, 20), 12 * 3600};
    report.window = {day(2026, 12, 11), report.now};
    // The silences agree with the last calls: from 1 August 10:00 to now is 141 days and 2 hours,
    // or 141.08, and from 17 December 04:00 it is 3 days and 8 hours, or 3.33. The nodes are
    // listed worst first, the order expected on the page.
    report.nodes = {
        node("Oldnet", "00001", {}, {day(2026, 8, 1), 10 * 3600}, 141.08, link_state::critical),
        node("Meshlink", "00731", {day(2026, 12, 11), day(2026, 12, 17)},
             {day(2026, 12, 17), 4 * 3600}, 3.33, link_state::warning),
        node("<b>&\"", "00002", {day(2026, 12, 20)}, {day(2026, 12, 20), 0}, 0.5, link_state::ok),
    };
    // The six days from 11 to 17 December, shown as 6.0. Oldnet is left without an interval and
    // shows a dash.
    report.nodes[1].interval = 6;
    return report;
}

TEST(HealthPage, HeadingAndARowPerNodeWorstFirst) {
    const std::string page = written(report_of_three());
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    // The page has to stand alone, so nothing that runs a script or refers to another resource may
    // occur in it. The last entry is the start of the third node's name, which may appear only
    // escaped.
    for (const char* outside : {"<script", "src=", "href=", "url(", "@import", "<link", "<b>"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    for (const char* note :
         {"<h1>Link health of netlog.vtb</h1>",
          "<p class=\"note\">Now: <span class=\"date\">2026-12-20 12:00:00</span> Window: "
          "<span class=\"date\">2026-12-11</span> to <span class=\"date\">2026-12-20 "
          "12:00:00</span></p>",
          "<p class=\"note\">Network: ALL Node: ALL Calls: ALL</p>",
          "<p class=\"note\">Limits: 2 and 4 times the usual interval, at least 2 and 7 days</p>",
          "<p class=\"note\">Nodes silent for more than 365 days are left out</p>",
          "<p class=\"note\">3 nodes: 1 CRITICAL, 1 WARNING, 1 OK</p>",
          "<th>Days with a call, <span class=\"date\">2026-12-11</span> to <span "
          "class=\"date\">2026-12-20</span></th>",
          // No heading cell is empty: the groups' row has a blank data cell over the first.
          "<tr class=\"groups\"><td colspan=\"3\"></td><th colspan=\"2\">Days</th><td "
          "colspan=\"4\"></td></tr>"}) {
        EXPECT_NE(page.find(note), std::string::npos) << note;
    }
    // The state and the silence right after the node, so that a phone shows them beside it.
    const std::size_t old = page.find("<tr><td>Oldnet</td><td>00001</td><td><span class=\"state "
                                      "critical\">CRITICAL</span><span class=\"why\">silence</span>"
                                      "</td><td><span class=\"silence-days\">");
    const std::size_t late = page.find("<tr><td>Meshlink</td><td>00731</td><td><span "
                                       "class=\"state warning\">WARNING</span><span "
                                       "class=\"why\">silence</span></td>");
    const std::size_t hostile = page.find("<tr><td>&lt;b&gt;&amp;&quot;</td><td>00002</td><td>"
                                          "<span class=\"state ok\">OK</span></td>");
    // npos is the largest value of its type, so a missing row could pass the order checks below;
    // these stop the test first.
    ASSERT_NE(old, std::string::npos);
    ASSERT_NE(late, std::string::npos);
    ASSERT_NE(hostile, std::string::npos);
    EXPECT_LT(old, late);
    EXPECT_LT(late, hostile);
    // Usual interval, last call and calls in the window.
    EXPECT_NE(
        page.find("<td class=\"n\">-</td><td>2026-08-01 10:00</td><td class=\"n\">0</td>", old),
        std::string::npos);
    EXPECT_NE(page.find("<td class=\"n\">6.0</td><td>2026-12-1", late), std::string::npos);
}

// A strip of ten day cells: the days with a call marked where they fall, none for the node silent
// since before the window.
TEST(HealthPage, StripMarksTheDaysWithACall) {
    const std::string page = written(report_of_three());
    // Cuts out the first strip after the given position, without its closing tag. The search only
    // runs forward, so the position has to lie in the node's own row, before its strip.
    const auto strip_of = [&](std::size_t from) {
        const std::size_t begin =
            page.find("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"strip\"", from);
        return page.substr(begin, page.find("</svg>", begin) - begin);
    };
    const std::string quiet = "<rect class=\"quiet\" x=\"0\" y=\"0\" width=\"10\" height=\"1\"/>";
    const std::string old = strip_of(page.find("<td>Oldnet</td>"));
    EXPECT_NE(old.find("viewBox=\"0 0 10 1\""), std::string::npos) << old;
    EXPECT_NE(old.find("<title>Calls on 0 of the 10 days</title>" + quiet), std::string::npos);
    EXPECT_EQ(old.find("class=\"call\""), std::string::npos);
    const std::string late = strip_of(page.find("<td>Meshlink</td>"));
    // One unit of width is one day, counted from 11 December as 0, which puts the 17th at 6. Each
    // mark begins 0.1 into its cell and is 0.8 wide, so marks of neighbouring days would not
    // touch.
    EXPECT_NE(late.find("<title>Calls on 2 of the 10 days</title>" + quiet +
                        "<path class=\"call\" d=\"M0.1 0h.8v1h-.8zM6.1 0h.8v1h-.8z\"/>"),
              std::string::npos)
        << late;
    const std::string today = strip_of(page.find("<td>&lt;b&gt;"));
    // 20 December is cell 9, the last of the ten: the day of now has a cell although the window
    // ends at noon.
    EXPECT_NE(today.find("<path class=\"call\" d=\"M9.1 0h.8v1h-.8z\"/>"), std::string::npos)
        << today;
}

// The bar stands for one and a half times the larger limit: a silence past it fills the bar and
// is marked as beyond.
TEST(HealthPage, SilenceDrawnAgainstItsLimits) {
    struct row {
        double silence;
        double warning;
        double critical;
        silence_scale scale;
    };
    // With limits of 2 and 7 the bar stands for 1.5 * 7 = 10.5 days: a silence of 3.5 fills a
    // third, 10.5 just fills it without being beyond, and 141 is held at 1 and marked. With 8 and
    // 4 it stands for 12 days, so 3 gives 0.25.
    const row rows[] = {
        {0, 2, 7, {0, 2 / 10.5, 7 / 10.5, false}},
        {3.5, 2, 7, {3.5 / 10.5, 2 / 10.5, 7 / 10.5, false}},
        {10.5, 2, 7, {1, 2 / 10.5, 7 / 10.5, false}},
        {141, 2, 7, {1, 2 / 10.5, 7 / 10.5, true}},
        {3, 8, 4, {0.25, 2.0 / 3, 1.0 / 3, false}}, // a warning limit past the critical one
    };
    for (const row& r : rows) {
        node_health n;
        n.silence_seconds = static_cast<std::int64_t>(r.silence * seconds_per_day);
        n.limits = {r.warning, r.critical};
        const silence_scale s = silence_scale_of(n);
        EXPECT_DOUBLE_EQ(s.silence, r.scale.silence) << r.silence;
        EXPECT_DOUBLE_EQ(s.warning, r.scale.warning) << r.silence;
        EXPECT_DOUBLE_EQ(s.critical, r.scale.critical) << r.silence;
        EXPECT_EQ(s.beyond, r.scale.beyond) << r.silence;
    }
    const std::string page = written(report_of_three());
    EXPECT_NE(page.find("<span class=\"silence-days\">141.1</span>"), std::string::npos);
    EXPECT_NE(page.find("<title>Silent for 141.1 days: warning after 2.0, critical after 7.0 "
                        "days</title>"),
              std::string::npos);
    // Meshlink's 3.33 of 10.5 days on a bar 100 wide gives 31.714; the critical limit, 7 of 10.5,
    // falls at 66.667.
    EXPECT_NE(page.find("<rect class=\"spent warning\" x=\"0\" y=\"2\" width=\"31.714\""),
              std::string::npos);
    EXPECT_NE(page.find("<line class=\"limit critical\" x1=\"66.667\""), std::string::npos);
    // The first and last match share one place, so no second node is marked: 3.33 and 0.5 days
    // stay under 10.5.
    EXPECT_EQ(page.find("class=\"beyond\""), page.rfind("class=\"beyond\"")); // Oldnet's only
}

TEST(HealthPage, ForgettingAndFixedLimitsAreSaidInTheHeading) {
    health_report report = report_of_three();
    // Zero means that no silence is too long to be judged, and the heading says so in place of the
    // 365 days.
    report.forget_days = 0;
    report.fixed = {3, 10};
    report.nodes.clear();
    const std::string page = written(report);
    EXPECT_NE(page.find("<p class=\"note\">Nodes are judged however long they are silent</p>"),
              std::string::npos);
    EXPECT_NE(page.find("Limits: warning after 3 days, critical after 10 days"), std::string::npos);
    EXPECT_NE(page.find("0 nodes: 0 CRITICAL, 0 WARNING, 0 OK"), std::string::npos);
    EXPECT_NE(page.find("<tbody>\n</tbody>"), std::string::npos);
}

} // namespace
} // namespace nethist
