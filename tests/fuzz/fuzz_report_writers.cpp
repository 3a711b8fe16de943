// The writers of quindle-report on arbitrary reports: every JSON line is
// one sound JSON object in table order, and the table is valid UTF-8
// without control characters whose wrapped lines fit the width.
#include "fuzz_support.h"
#include "report.h"
#include "report_input.h"
#include "report_view.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A small JSON checker: returns the position behind one value, or npos.
std::size_t skipValue(std::string_view s, std::size_t at);

// Returns the position behind the closing quote. A start at or past the end gives npos, so a
// caller may pass on a position without testing it first.
std::size_t skipString(std::string_view s, std::size_t at) {
    if (at >= s.size() || s[at] != '"')
        return std::string_view::npos;
    for (++at; at < s.size(); ++at) {
        auto c = static_cast<unsigned char>(s[at]);
        if (c == '"')
            return at + 1;
        // JSON wants control characters escaped, so a raw one ends the check. The unsigned type
        // matters: as a negative char, a byte from 0x80 up would be refused here, while UTF-8 is
        // left to validUtf8.
        if (c < 0x20)
            return std::string_view::npos;
        if (c == '\\') {
            if (++at >= s.size())
                return std::string_view::npos;
            if (s[at] == 'u') {
                // The position is on the "u", so the fourth digit is at + 4 and must still lie
                // inside the text.
                if (at + 4 >= s.size())
                    return std::string_view::npos;
                for (int k = 1; k <= 4; ++k)
                    if (!std::isxdigit(static_cast<unsigned char>(s[at + k])))
                        return std::string_view::npos;
                // This stops on the last digit, since the loop itself steps past it.
                at += 4;
            } else if (std::strchr("\"\\/bfnrt", s[at]) == nullptr) {
                return std::string_view::npos;
            }
        }
    }
    return std::string_view::npos;
}

std::size_t skipObject(std::string_view s, std::size_t at) {
    if (at >= s.size() || s[at] != '{')
        return std::string_view::npos;
    ++at;
    if (at < s.size() && s[at] == '}')
        return at + 1;
    // Each round takes a key, a colon and a value. After a comma a key must follow, so {"a":1,}
    // fails. Blanks between the parts fail as well, which makes this stricter than JSON.
    for (;;) {
        at = skipString(s, at);
        // A failed skipString gives npos, which is never below the size, so this one test catches
        // both a bad key and a text that ends early.
        if (at >= s.size() || s[at] != ':')
            return std::string_view::npos;
        at = skipValue(s, at + 1);
        if (at >= s.size())
            return std::string_view::npos;
        if (s[at] == '}')
            return at + 1;
        if (s[at] != ',')
            return std::string_view::npos;
        ++at;
    }
}

// Takes strings, objects and runs of digits; arrays, signs, fractions and words such as true or
// null are refused. It and skipObject call each other, one level deeper for each nested object.
std::size_t skipValue(std::string_view s, std::size_t at) {
    if (at >= s.size())
        return std::string_view::npos;
    if (s[at] == '"')
        return skipString(s, at);
    if (s[at] == '{')
        return skipObject(s, at);
    std::size_t end = at;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9')
        ++end;
    return end > at ? end : std::string_view::npos;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The first byte gives the length: 0xE2 starts three bytes. Bytes 0x80 to 0xC1 can't start
        // a character and get 0, as do those from 0xF0, so four-byte characters are refused too.
        std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

// Counts characters by leaving out the continuation bytes, which look like 10xxxxxx: C3 A9 is two
// bytes but one column.
std::size_t columns(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silenceStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks a width from 20 to 199 and the rest is the report: a byte of 200 gives
    // 20 + 20 = 40. An empty input has no such byte and is left out above.
    std::size_t width = 20 + data[0] % 180;
    std::memset(componentTable, 0, sizeof componentTable);
    readReportBytes(data + 1, size - 1);

    for (int slot = 1; slot <= componentCount; ++slot) {
        std::string line = jsonEntry(slot);
        // The comma belongs to the comparison: without it, slot 1 would also accept a line that
        // begins with slot 10.
        std::string start = "{\"slot\":" + std::to_string(slot) + ",";
        FUZZ_CHECK(line.starts_with(start), "entry %d begins %s", slot,
                   shown(line.substr(0, 40)).c_str());
        FUZZ_CHECK(line.find('\n') == std::string::npos, "entry %d spans lines", slot);
        // The object must end exactly where the line ends, so text behind the closing brace fails,
        // and so does npos.
        FUZZ_CHECK(skipObject(line, 0) == line.size(), "entry %d is no JSON object: %s", slot,
                   shown(line).c_str());
        FUZZ_CHECK(validUtf8(line), "entry %d is not UTF-8", slot);
    }

    std::string table = tableView(width);
    FUZZ_CHECK(validUtf8(table), "the table is not UTF-8");
    // The loop below relies on this final line feed: it lets every search for a line end succeed,
    // so end is never npos there.
    FUZZ_CHECK(!table.empty() && table.back() == '\n', "the table does not end a line");
    // Rows are as wide as their columns; the full texts below them are
    // wrapped to the width.
    std::size_t rowWidth = columns(table.substr(0, table.find('\n'))) + 32;
    std::size_t at = 0;
    while (at < table.size()) {
        auto end = table.find('\n', at);
        std::string_view line(table.data() + at, end - at);
        at = end + 1;
        for (unsigned char c : line)
            FUZZ_CHECK(c >= 0x20 && c != 0x7F, "a control character in %s", shown(line).c_str());
        // Where no table fits, a field per line, broken only at blanks: a
        // longer line holds one word behind its indent or heading.
        const auto last = line.rfind(' ');
        // Everything before the last blank; a line without a blank gives an empty view, which
        // counts as one word.
        const std::string_view before = line.substr(0, last == line.npos ? 0 : last);
        // A line such as "  Name: longword" passes, as only a heading with its single colon stands
        // before the word, while "a b c" does not. The test for blanks comes first because back()
        // must not be called on an empty view.
        const bool oneWord = before.find_first_not_of(' ') == before.npos ||
                             (before.back() == ':' && before.find(':') == before.size() - 1);
        FUZZ_CHECK(columns(line) <= std::max({width, rowWidth, std::size_t(14)}) || oneWord,
                   "a line of %zu columns at width %zu: %s", columns(line), width,
                   shown(line).c_str());
    }
    return 0;
}
