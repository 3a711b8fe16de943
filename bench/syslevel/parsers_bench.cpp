// The parsers on large inputs: a generated status database of 5000 entries
// and a log of 20000 lines searched for the prior levels of 30 packages,
// and this machine's own files where it has them; then the whole report and
// the whole snapshot; and the three version orders on 10,000 pairs.
#include "root.h"
#include "snapshot.h"
#include "sources.h"
#include "syslevel.h"

#include <benchmark/benchmark.h>

using namespace syslevel;

// The entries differ only in their number and the Essential field. That field is "yes" where i is
// a multiple of 200, which makes 25 of the 5000 entries essential. The empty line at the end of
// each entry separates it from the next.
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

// Package numbers wrap at 5000, so each package occurs in four lines. As 5000 is a multiple of 10,
// the upgrade lines fall to the 500 packages whose number ends in 0, and the others have status
// lines only. Changing either divisor changes which of the packages from askedFor can be found.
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

// The text is built before the loop, so the time covers parsing alone. DoNotOptimize keeps the
// compiler from dropping a result that nothing reads.
static void statusGenerated(benchmark::State& state) {
    auto text = generatedStatus();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDpkgStatus(text));
    // Total bytes over all iterations, from which the library derives a throughput that can be
    // compared between inputs of different size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(statusGenerated);

// The prior levels of 30 packages, as a report asks for them.
static std::vector<Installed> askedFor() {
    // The step of 97 spreads the names from package-0 to package-2813, all within the log's 5000.
    // Only i = 0, 10 and 20 give numbers ending in 0 (0, 970, 1940), so three packages have
    // upgrade lines and 27 have none. Each level is the one the log's upgrade lines lead to.
    std::vector<Installed> packages;
    for (int i = 0; i < 30; ++i)
        packages.push_back(
            {"package-" + std::to_string(i * 97), "amd64", "1." + std::to_string(i * 97) + "-1"});
    return packages;
}

static void logGenerated(benchmark::State& state) {
    auto text = generatedLog();
    auto packages = askedFor();
    for (auto _ : state)
        benchmark::DoNotOptimize(priorLevels(packages, {text}));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(logGenerated);

static void machineFile(benchmark::State& state, const char* path, bool status) {
    auto file = Root().read(path, std::size_t(1) << 28); // the whole file
    // A machine without this file, or one that cannot read it, reports the benchmark as skipped
    // with the reason, so that no time is given for an empty text. The return leaves the loop
    // unentered.
    if (!file.error.empty()) {
        state.SkipWithError((std::string(path) + ": " + file.error).c_str());
        return;
    }
    for (auto _ : state) {
        if (status)
            benchmark::DoNotOptimize(parseDpkgStatus(file.text));
        else
            benchmark::DoNotOptimize(priorLevels(askedFor(), {file.text}));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.text.size()));
}
BENCHMARK_CAPTURE(machineFile, status, "/var/lib/dpkg/status", true);
BENCHMARK_CAPTURE(machineFile, log, "/var/log/dpkg.log", false);

static void wholeReport(benchmark::State& state) {
    for (auto _ : state) {
        // Messages and report are new in each iteration, so neither grows over the run. Collecting
        // the entries is inside the loop too, so the time covers it along with the formatting and
        // depends on the machine's own packages.
        Messages messages;
        std::string report;
        for (auto& entry : collectEntries(Root(), messages))
            report += formatBlock(entry);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(wholeReport);

// Collects the entries just as wholeReport does, so the difference between the two times comes
// from the output format.
static void wholeSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        Messages messages;
        std::string snapshot;
        for (auto& entry : collectEntries(Root(), messages))
            snapshot += snapshotLine(entry) + '\n';
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(wholeSnapshot);

// 10,000 pairs of levels in each family's order, as --since compares them
// after 10,000 upgrades.
static void versionOrder(benchmark::State& state, Family family) {
    // Both levels of a pair differ in the last character only: for i = 42,
    // "1:42.2.3+dfsg-1~deb12u2" against the same text ending in 3. A comparison from the left
    // finds the difference at the very end. Rpm and Pacman share the second form.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < 10000; ++i) {
        auto n = std::to_string(i);
        if (family == Family::Deb)
            pairs.push_back({"1:" + n + ".2.3+dfsg-1~deb12u2", "1:" + n + ".2.3+dfsg-1~deb12u3"});
        else
            pairs.push_back({n + ".2.3-1.fc39.2", n + ".2.3-1.fc39.3"});
    }
    // One iteration is 10,000 comparisons, so the reported time has to be divided by that for the
    // cost of one.
    for (auto _ : state)
        for (auto& [a, b] : pairs)
            benchmark::DoNotOptimize(compareVersions(family, a, b));
}
BENCHMARK_CAPTURE(versionOrder, debian, Family::Deb);
BENCHMARK_CAPTURE(versionOrder, rpm, Family::Rpm);
BENCHMARK_CAPTURE(versionOrder, pacman, Family::Pacman);

BENCHMARK_MAIN();
