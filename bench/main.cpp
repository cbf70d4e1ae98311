// Benchmarks of the project against reference operations (OpenCV where one exists), all
// single-threaded, ending with the table of ratios.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "bench/ratio.h"

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ovbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
