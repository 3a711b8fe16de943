// The dpkg status parser on arbitrary bytes.
#include "fuzz_support.h"
#include "syslevel.h"

#include <algorithm>
#include <string_view>

namespace {

// A value as the parser gives it: on one line, with no blank at either end.
void checkValue(std::string_view value, std::string_view text, const char* what) {
    // The second bound holds because a value is cut out of the text and so can't outgrow it,
    // however short the input.
    FUZZ_CHECK(value.size() <= syslevel::kMaxFieldValue && value.size() <= text.size(),
               "%s %s is longer than its field", what, shown(value).c_str());
    FUZZ_CHECK(value.find('\n') == std::string_view::npos, "%s %s holds a line end", what,
               shown(value).c_str());
    // front() and back() are undefined on an empty view, so the guard must stay. Empty values pass
    // here; the caller demands a non-empty one for the name alone.
    if (!value.empty()) {
        for (char end : {value.front(), value.back()})
            FUZZ_CHECK(end != ' ' && end != '\t', "%s %s not trimmed", what, shown(value).c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    syslevel::DpkgStatus status = syslevel::parseDpkgStatus(text);

    // The one added counts a last line that has no line feed: "a\nb" holds one line feed but two
    // lines. When the text does end in a line feed this is one too many, which is harmless in an
    // upper bound.
    auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // A package or a problem has to come from at least one line, so both together can't outnumber
    // the lines.
    FUZZ_CHECK(status.packages.size() + status.problemCount <= lines,
               "%zu packages and %zu problems from %zu lines", status.packages.size(),
               status.problemCount, lines);
    // problemCount may run past the number of texts kept, as the texts are capped, but it must
    // never fall behind them.
    FUZZ_CHECK(status.problems.size() <= syslevel::kMaxProblemTexts &&
                   status.problems.size() <= status.problemCount,
               "%zu problem texts kept of %zu", status.problems.size(), status.problemCount);
    for (const auto& package : status.packages) {
        FUZZ_CHECK(!package.name.empty(), "a package without a name");
        checkValue(package.name, text, "name");
        checkValue(package.version, text, "version");
        checkValue(package.architecture, text, "architecture");
        checkValue(package.summary, text, "summary");
        checkValue(package.source, text, "source");
    }
    for (const auto& problem : status.problems)
        FUZZ_CHECK(problem.starts_with("line ") && problem.find('\n') == std::string::npos,
                   "problem %s", shown(problem).c_str());
    return 0;
}
