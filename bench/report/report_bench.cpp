// Reading and ordering a full report of 33 blocks.
#include "report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// 33 blocks in descending tab-label order, so that the ordering has the
// most exchanges to do; every third block has no type line.
std::string fullReport() {
    std::string report;
    for (int n = kMaxComponents; n >= 1; --n) {
        std::string number = std::to_string(100 + n);
        report += "C:\\OS2\\INSTALL\\SYSLEVEL." + number + "\n";
        report += "IBM OS/2 Component Number " + number + " Support\n";
        report += "Version 4.52     Component ID 5639A6" + number + "\n";
        if (n % 3 != 0)
            report += "Type 0C\n";
        report += "Current CSD level: XR0C" + number + "\r\n";
        report += "Prior   CSD level: XR0B" + number + "\n";
        report += "\n";
    }
    return report;
}

// The report as an open stream, as the reader's stream entry takes it.
class ReportStream {
  public:
    explicit ReportStream(std::string& text) : stream_(fmemopen(text.data(), text.size(), "r")) {
        if (!stream_) {
            std::perror("quindle bench");
            std::exit(1);
        }
    }
    ~ReportStream() { std::fclose(stream_); }
    ReportStream(const ReportStream&) = delete;
    ReportStream& operator=(const ReportStream&) = delete;

    std::FILE* get() const { return stream_; }

  private:
    std::FILE* stream_;
};

void readText(std::string& text) {
    ReportStream stream(text);
    readReportStream(stream.get(), componentTable, &componentCount);
}

void BM_ReadReport(benchmark::State& state) {
    std::string report = fullReport();
    for (auto _ : state) {
        readText(report);
        benchmark::DoNotOptimize(componentCount);
    }
    if (componentCount != kMaxComponents)
        state.SkipWithError("the report did not give 33 entries");
    state.SetItemsProcessed(state.iterations() * kMaxComponents);
}
BENCHMARK(BM_ReadReport);

// A hundred megabytes of blocks, far more than the table holds, as a
// syslevel gone wrong would write: the reader's byte loop at full length.
void BM_ReadHugeReport(benchmark::State& state) {
    const std::string block = "C:\\SYSLEVEL.FLO\r\n"
                              "Flood of Components, system-component Flood Block\r\n"
                              "Version 1.00 ID FLOOD0001\r\n"
                              "Type 1\r\n"
                              "Current CSD: FL_100\r\n"
                              "Prior CSD: FL_099\r\n"
                              "\r\n";
    const std::size_t size = 100'000'000;
    std::string report;
    report.reserve(size + block.size());
    while (report.size() < size)
        report += block;
    report.resize(size);
    // The reader's line about the blocks left out goes nowhere.
    std::fflush(stdout);
    int savedStdout = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        state.PauseTiming();
        dup2(null, STDOUT_FILENO);
        state.ResumeTiming();
        readText(report);
        benchmark::DoNotOptimize(componentCount);
        state.PauseTiming();
        std::fflush(stdout);
        dup2(savedStdout, STDOUT_FILENO);
        state.ResumeTiming();
    }
    close(null);
    close(savedStdout);
    if (componentCount != kMaxComponents)
        state.SkipWithError("the report did not give 33 entries");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_ReadHugeReport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OrderComponents(benchmark::State& state) {
    std::string report = fullReport();
    // Reading orders the table; put it back in report order below.
    readText(report);
    Component reversed[kComponentSlots]{};
    for (int slot = 1; slot <= kMaxComponents; ++slot)
        reversed[slot] = componentTable[kMaxComponents + 1 - slot];
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(componentTable, reversed, sizeof reversed);
        state.ResumeTiming();
        orderComponents(componentTable, kMaxComponents);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMaxComponents * (kMaxComponents - 1) / 2);
}
BENCHMARK(BM_OrderComponents);

void BM_PreparePageTexts(benchmark::State& state) {
    std::string report = fullReport();
    readText(report);
    for (auto _ : state) {
        for (uint16_t slot = 1; slot <= componentCount; ++slot) {
            currentComponentIndex = slot;
            preparePageTexts();
            benchmark::DoNotOptimize(tabText);
        }
    }
    state.SetItemsProcessed(state.iterations() * componentCount);
}
BENCHMARK(BM_PreparePageTexts);

} // namespace

BENCHMARK_MAIN();
