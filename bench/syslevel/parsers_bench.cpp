// The parsers on large inputs: a generated status database of 5000 entries
// and a log of 20000 lines, and this machine's own files where it has them.
#include "root.h"
#include "sources.h"
#include "syslevel.h"

#include <benchmark/benchmark.h>

using namespace syslevel;

static std::string generatedStatus() {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        auto n = std::to_string(i);
        text += "Package: package-" + n + "\nEssential: " + (i % 200 ? "no" : "yes") +
                "\nStatus: install ok installed\nPriority: optional\nSection: libs\n"
                "Installed-Size: 1234\nMaintainer: Some One <some@example.org>\n"
                "Architecture: amd64\nMulti-Arch: same\nVersion: 1." +
                n +
                "-1\n"
                "Depends: libc6 (>= 2.34), libgcc-s1 (>= 3.0)\n"
                "Description: package number " +
                n +
                "\n"
                " A longer description that runs over a few lines, as most\n"
                " descriptions in the database do.\n .\n The end.\n\n";
    }
    return text;
}

static std::string generatedLog() {
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        auto n = std::to_string(i % 5000);
        if (i % 10 == 0)
            text += "2024-01-01 10:00:00 upgrade package-" + n + ":amd64 1.0-1 1." + n + "-1\n";
        else
            text += "2024-01-01 10:00:00 status half-configured package-" + n + ":amd64 1." + n +
                    "-1\n";
    }
    return text;
}

static void statusGenerated(benchmark::State& state) {
    auto text = generatedStatus();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDpkgStatus(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(statusGenerated);

static void logGenerated(benchmark::State& state) {
    auto text = generatedLog();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDpkgLog(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(logGenerated);

static void machineFile(benchmark::State& state, const char* path, bool status) {
    auto file = Root().read(path);
    if (!file.error.empty()) {
        state.SkipWithError((std::string(path) + ": " + file.error).c_str());
        return;
    }
    for (auto _ : state) {
        if (status)
            benchmark::DoNotOptimize(parseDpkgStatus(file.text));
        else
            benchmark::DoNotOptimize(parseDpkgLog(file.text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.text.size()));
}
BENCHMARK_CAPTURE(machineFile, status, "/var/lib/dpkg/status", true);
BENCHMARK_CAPTURE(machineFile, log, "/var/log/dpkg.log", false);

static void wholeReport(benchmark::State& state) {
    for (auto _ : state) {
        Messages messages;
        std::string report;
        for (auto& entry : collectEntries(Root(), messages))
            report += formatBlock(entry);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(wholeReport);

BENCHMARK_MAIN();
