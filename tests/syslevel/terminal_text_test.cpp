// What reaches a terminal: bidirectional controls become '?' in any
// locale, as control characters do, and the rest passes.
#include "terminal_text.h"

#include <gtest/gtest.h>

#include <clocale>

// Runs the same strings through inLocale under a UTF-8 and a C locale, then printable non-ASCII
// text, whose result does depend on the locale.
TEST(TerminalText, BidirectionalControlsBecomeQuestionMarks) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Each control gives one '?', however many UTF-8 bytes it has: U+061C takes two, U+202E three.
    const Case cases[] = {
        {"report\u202Etxt.exe", "report?txt.exe"},
        {"a\u2066b\u2069c", "a?b?c"},
        {"\u200E\u200F\u061C", "???"},
        {"\u202A\u202B\u202C\u202D", "????"},
        {"plain text", "plain text"},
    };
    for (const char* locale : {"C.UTF-8", "C"}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
        for (const auto& c : cases)
            EXPECT_EQ(terminal_text::inLocale(c.text), c.shown) << locale << ": " << c.shown;
    }
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(terminal_text::inLocale("caf\u00e9 \u00bb"), "caf\u00e9 \u00bb");
    std::setlocale(LC_CTYPE, "C");
    // The two bytes of U+00E9 are one character, so a single '?' replaces them.
    EXPECT_EQ(terminal_text::inLocale("caf\u00e9"), "caf?");
}
