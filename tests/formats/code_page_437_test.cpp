// Code page 437 text: every byte round-trips through UTF-8, and UTF-8 the
// code page lacks, control characters and broken sequences become '?'.
#include "code_page_437.h"

#include <gtest/gtest.h>

#include <string>

TEST(CodePage437, EveryPrintableByteComesBackFromItsUtf8) {
    for (int byte = 0x20; byte < 0x100; ++byte) {
        if (byte == 0x7F)
            continue;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(cp437::fromUtf8(cp437::toUtf8(one)), one) << byte;
        if (byte >= 0x80) {
            EXPECT_EQ(cp437::byteOf(cp437::character(static_cast<unsigned char>(byte))), byte);
        }
    }
}

TEST(CodePage437, KnownCharactersHaveTheirBytes) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"\u00BB", "\xAF"},           // the cut mark of the report form
        {"M\u00FCller", "M\x81ller"}, // ü
        {"\u2592", "\xB1"},           // a shade block
        {"\u00A0", "\xFF"},           // no-break space, the last byte
        {"a\tb", "a b"},              // a tab is a blank
        {"\u20AC", "?"},              // the euro sign is not in the code page
        {"x\x01y\x7F", "x?y?"},       // control characters
        {"\xC3", "?"},                // a sequence cut short
        {"\xC0\xAF", "??"},           // an overlong form of '/'
        {"\xED\xA0\x80", "???"},      // a surrogate
        {"\xF4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "?"},    // a character outside the code page
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp437::fromUtf8(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(cp437::byteOf(U'\u20AC'), -1);
}

TEST(CodePage437, BytesBecomeUtf8) {
    EXPECT_EQ(cp437::toUtf8("M\x81ller \xAF"), "M\u00FCller \u00BB");
    EXPECT_EQ(cp437::toUtf8(std::string("\x00", 1)), std::string("\x00", 1));
    std::string four;
    cp437::appendUtf8(four, U'\U0001F600');
    EXPECT_EQ(four, "\xF0\x9F\x98\x80");
}
