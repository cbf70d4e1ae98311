/*
 * Collects each reported run's time under its case name and side, then prints one row per case
 * once the console output ends. RegisterPair records the case order and registers both halves,
 * ReportRuns fills rows_ as runs arrive, and Finalize reads rows_ in that recorded order, so the
 * table depends on every pair having gone through RegisterPair.
 */
#include "bench/ratio.h"

#include <algorithm>
#include <cstdio>

namespace ovbench {
namespace {

// Case names in registration order: the table keeps it whatever order the runs took.
std::vector<std::string>& CaseOrder() {
    // A function-local static is built on first use, so other files' static initializers can call
    // RegisterPair whatever order the files are initialized in.
    static std::vector<std::string> order;
    return order;
}

}  // namespace

void RegisterPair(const std::string& name, Body ours, Body reference) {
    CaseOrder().push_back(name);
    // The ":ours" and ":ref" suffixes are what ReportRuns splits on, and both sides report in
    // microseconds so the table's columns match.
    benchmark::RegisterBenchmark((name + ":ours").c_str(), std::move(ours))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + ":ref").c_str(), std::move(reference))->Unit(benchmark::kMicrosecond);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A skipped or failed run leaves its side at -1, which later drops the whole case from the
        // table.
        if (run.error_occurred) continue;
        // With --benchmark_repetitions the median stands for the case; a single run stands alone.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type != Run::RT_Iteration && !median) continue;
        // With repetitions the single runs are passed over, so only the median fills the row.
        if (run.run_type == Run::RT_Iteration && run.repetitions > 1) continue;
        const std::string full = run.run_name.str();
        // The last colon is taken, so a case name that itself holds a colon still splits, e.g.
        // "a:b:ours" gives name "a:b" and side "ours".
        const auto colon = full.rfind(':');
        if (colon == std::string::npos) continue;
        const std::string name = full.substr(0, colon);
        const std::string side = full.substr(colon + 1);
        auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == name; });
        if (it == rows_.end()) {
            rows_.push_back({name, {}});
            it = rows_.end() - 1;
        }
        // The per-iteration time in the run's unit, microseconds here.
        const double t = run.GetAdjustedRealTime();
        if (side == "ours") it->second.ours = t;
        if (side == "ref") it->second.ref = t;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-60s %12s %12s %8s\n", "case", "ours (us)", "ref (us)", "ratio");
    for (const std::string& name : CaseOrder()) {
        const auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == name; });
        if (it == rows_.end()) continue;
        const Times& t = it->second;
        // Both sides must have reported, and ref must be positive for the division.
        if (t.ours < 0 || t.ref <= 0) continue;
        // A ratio below 1 means ours ran faster, e.g. 120.0 us against 80.0 us prints 1.50.
        std::printf("%-60s %12.1f %12.1f %8.2f\n", name.c_str(), t.ours, t.ref, t.ours / t.ref);
    }
}

}  // namespace ovbench
