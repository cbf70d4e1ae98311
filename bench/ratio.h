// Pairs of benchmarks, ours against a reference run in the same process, and the ratio table.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>
#include <string>

namespace ovbench {

using Body = std::function<void(benchmark::State&)>;

// Registers "<name>:ours" and "<name>:ref"; the ratio table pairs them by name.
void RegisterPair(const std::string& name, Body ours, Body reference);

// Console reporter that also prints the ratio table when the run ends.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Times {
        double ours = -1;
        double ref = -1;
    };
    std::vector<std::pair<std::string, Times>> rows_;
};

}  // namespace ovbench
