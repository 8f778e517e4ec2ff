#pragma once
// The main() of a Google Benchmark program that needs a Qt application: offscreen, so
// benchmarks run on machines without a display, and refusing arguments it does not know.

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace torvane::bench {

template <class Application>
int RunBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace torvane::bench
