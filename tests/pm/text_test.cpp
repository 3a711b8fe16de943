// Texts are code page 437 bytes; the toolkit wants Unicode.
#include "internal.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage437, KnownCharactersBothWays) {
    const std::pair<unsigned char, char16_t> table[] = {
        {0x41, u'A'},      {0x80, u'\u00C7'}, {0x82, u'\u00E9'}, {0x9B, u'\u00A2'},
        {0xAB, u'\u00BD'}, {0xB0, u'\u2591'}, {0xC4, u'\u2500'}, {0xE1, u'\u00DF'},
        {0xF1, u'\u00B1'}, {0xFE, u'\u25A0'}, {0xFF, u'\u00A0'},
    };
    for (const auto& [byte, unicode] : table) {
        const std::string bytes(1, static_cast<char>(byte));
        // The cast to int makes a failure print the byte's number instead of a raw character.
        EXPECT_EQ(pm::fromCp437(bytes), QString(QChar(unicode))) << int(byte);
        EXPECT_EQ(pm::toCp437(QString(QChar(unicode))), bytes) << int(byte);
    }
}

TEST(CodePage437, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1, so the zero byte is not covered.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(pm::toCp437(pm::fromCp437(all)), all);
}

// The last character lies outside the basic plane and takes two UTF-16 units in a QString, yet
// must give one question mark, not two. The digit and the space pass through unchanged.
TEST(CodePage437, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(pm::toCp437(QString::fromUtf8("\u20AC5 \xF0\x9F\x98\x80")), "?5 ?");
}

} // namespace
