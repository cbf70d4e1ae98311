#include "ratio.h"

#include <algorithm>
#include <cstdio>

namespace ovbench {

void RegisterPair(const std::string& name, Body ours, Body reference) {
    benchmark::RegisterBenchmark((name + ":ours").c_str(), std::move(ours))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + ":ref").c_str(), std::move(reference))->Unit(benchmark::kMicrosecond);
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        const std::string full = run.benchmark_name();
        const auto colon = full.rfind(':');
        if (colon == std::string::npos) continue;
        const std::string name = full.substr(0, colon);
        const std::string side = full.substr(colon + 1);
        auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == name; });
        if (it == rows_.end()) {
            rows_.push_back({name, {}});
            it = rows_.end() - 1;
        }
        const double t = run.GetAdjustedRealTime();
        if (side == "ours") it->second.ours = t;
        if (side == "ref") it->second.ref = t;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n%-60s %12s %12s %8s\n", "case", "ours (us)", "ref (us)", "ratio");
    for (const auto& [name, t] : rows_) {
        if (t.ours < 0 || t.ref <= 0) continue;
        std::printf("%-60s %12.1f %12.1f %8.2f\n", name.c_str(), t.ours, t.ref, t.ours / t.ref);
    }
}

}  // namespace ovbench
