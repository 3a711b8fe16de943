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

// A private working directory for the reader, which works on the report
// file in the current directory.
class ReportDir {
  public:
    ReportDir() : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
        char pattern[] = "/tmp/quindle-bench-XXXXXX";
        if (saved_ < 0 || !mkdtemp(pattern) || chdir(pattern) != 0) {
            std::perror("quindle bench");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~ReportDir() {
        std::remove(kReportFileName);
        if (fchdir(saved_) == 0)
            rmdir(path_.c_str());
        close(saved_);
    }
    ReportDir(const ReportDir&) = delete;
    ReportDir& operator=(const ReportDir&) = delete;

    static void write(const std::string& text) {
        std::FILE* file = std::fopen(kReportFileName, "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

  private:
    int saved_;
    std::string path_;
};

void BM_ReadReport(benchmark::State& state) {
    ReportDir dir;
    const std::string report = fullReport();
    for (auto _ : state) {
        state.PauseTiming();
        ReportDir::write(report);
        state.ResumeTiming();
        readReport(componentTable, &componentCount);
        benchmark::DoNotOptimize(componentCount);
    }
    if (componentCount != kMaxComponents)
        state.SkipWithError("the report did not give 33 entries");
    state.SetItemsProcessed(state.iterations() * kMaxComponents);
}
BENCHMARK(BM_ReadReport);

void BM_OrderComponents(benchmark::State& state) {
    {
        ReportDir dir;
        ReportDir::write(fullReport());
        // Reading orders the table; put it back in report order below.
        readReport(componentTable, &componentCount);
    }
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
    {
        ReportDir dir;
        ReportDir::write(fullReport());
        readReport(componentTable, &componentCount);
    }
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
