/*
 * Checks textModeGets, an fgets-like reader that turns CR-LF into a line feed and takes a Ctrl-Z
 * in the last byte of the file as its end. The bytes of each case go through linesOf, which writes
 * them to a temporary file and collects what successive calls return in a 100-byte buffer. The
 * last test looks at the buffer itself once the end is reached.
 */
#include "text_mode.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every line the reader's 100-byte buffer would receive from bytes.
std::vector<std::string> linesOf(const std::string& bytes) {
    // tmpfile opens in binary update mode, so the CR and Ctrl-Z bytes reach the reader as written.
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // An update stream needs a reposition between writing and reading; this also puts the first
    // read at byte 0.
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[100];
    while (textModeGets(buffer, sizeof buffer, file))
        lines.emplace_back(buffer);
    std::fclose(file);
    return lines;
}

struct TextModeCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// gtest finds this by argument-dependent lookup and prints the short name in place of the raw
// bytes of the case.
void PrintTo(const TextModeCase& c, std::ostream* os) {
    *os << c.name;
}

class TextModeLines : public testing::TestWithParam<TextModeCase> {};

TEST_P(TextModeLines, ReadsLinesAsATextModeStream) {
    EXPECT_EQ(linesOf(GetParam().bytes), GetParam().lines);
}

// 98 characters, a line feed and the NUL fill the 100 bytes exactly; 99 characters and the NUL do
// so too, which leaves the line feed for the next call.
const std::string k98(98, 'a');
const std::string k99(99, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, TextModeLines,
    testing::Values(TextModeCase{"Empty", "", {}},
                    TextModeCase{"LineFeeds", "one\ntwo\n", {"one\n", "two\n"}},
                    TextModeCase{"CrLf", "one\r\ntwo\r\n", {"one\n", "two\n"}},
                    TextModeCase{"LoneCarriageReturnKept", "a\rb\n", {"a\rb\n"}},
                    TextModeCase{"CarriageReturnAtEndKept", "a\r", {"a\r"}},
                    TextModeCase{"OnlyTheLastOfTwoCrDropped", "a\r\r\nb", {"a\r\n", "b"}},
                    TextModeCase{"LastLineWithoutLineEnd", "one\ntwo", {"one\n", "two"}},
                    TextModeCase{"CtrlZAtEndEndsText", "one\n\x1a", {"one\n"}},
                    TextModeCase{"CtrlZAloneIsEmpty", "\x1a", {}},
                    TextModeCase{"CtrlZInMiddleKept", "o\x1an\n\x1a", {"o\x1an\n"}},
                    TextModeCase{"CtrlZBeforeCtrlZAtEndKept", "x\x1a\x1a", {"x\x1a"}},
                    TextModeCase{"CtrlZAfterCrAtEnd", "x\r\x1a", {"x\r"}},
                    // A line of 99 characters with its line end fits the buffer whole,
                    // also when the line end was CR-LF in the file.
                    TextModeCase{"NinetyNineWithLineEnd", k98 + "\nz\n", {k98 + "\n", "z\n"}},
                    TextModeCase{"NinetyNineWithCrLf", k98 + "\r\nz\r\n", {k98 + "\n", "z\n"}},
                    // One character more and the line end becomes a line of its own.
                    TextModeCase{"HundredWithLineEnd", k99 + "\nz\n", {k99, "\n", "z\n"}},
                    TextModeCase{"HundredWithCrLf", k99 + "\r\nz\r\n", {k99, "\n", "z\n"}},
                    TextModeCase{"LongLineInPieces", k99 + k99 + "cd\n", {k99, k99, "cd\n"}},
                    TextModeCase{"CarriageReturnAsHundredthKept", k99 + "\rz\n", {k99, "\rz\n"}}),
    CaseName());

TEST(TextModeGets, LeavesBufferAsItWasAtEnd) {
    std::FILE* file = std::tmpfile();
    std::fputs("only\n", file);
    std::rewind(file);
    char buffer[100];
    ASSERT_NE(textModeGets(buffer, sizeof buffer, file), nullptr);
    // No byte is left for the second call, so it returns null and must not even write a NUL.
    EXPECT_EQ(textModeGets(buffer, sizeof buffer, file), nullptr);
    EXPECT_STREQ(buffer, "only\n");
    std::fclose(file);
}

} // namespace
