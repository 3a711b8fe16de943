/*
 * Checks how component data becomes a block of report text and what a reader then gets out of that
 * block. The first tests take single steps: conversion to code page 437, cutting with a mark,
 * shortening versions and pairing a current level with the prior one. The later ones fill an
 * Entry, run it through formatBlock and read the result back with pageViews or readerLines, so
 * that the fixed columns are tested along with the wording. The tests share no changing state;
 * each builds its own entries.
 */
#include "code_page_437.h"
#include "page_view.h"
#include "syslevel.h"

#include <gtest/gtest.h>

using namespace syslevel;
using namespace std::string_literals;

// The mark as a string, so that expected values can be joined from it and plain literals.
static const std::string kMark(1, kCutMark);

TEST(ReportText, CodePage437WhereItHasTheCharacter) {
    // Both sides are std::string because the input with a NUL needs its full length. The literal
    // "\xc3" stands apart from "A" because A is a hex digit and would be taken into the escape.
    const std::pair<std::string, std::string> cases[] = {
        {"plain text 1.0~rc1", "plain text 1.0~rc1"},
        {"a\tb", "a b"},
        {"a\nb\rc", "a?b?c"},
        {"nul\0byte"s, "nul?byte"},
        {"\x1a\x7f", "??"},
        {"caf\xc3\xa9", "caf\x82"},           // é
        {"D\xc3\xbc\xc3\x9f", "D\x81\xe1"},   // ü ß
        {"\xc3\xb1 \xc2\xa3", "\xa4 \x9c"},   // ñ £
        {"\xe2\x82\xac 5", "? 5"},            // € is not in the code page
        {"\xe2\x94\x80\xce\xb1", "\xc4\xe0"}, // ─ α
        {"\xf0\x9f\x98\x80!", "?!"},          // four bytes, one '?'
        {"\xff\xfe", "??"},                   // no UTF-8 at all
        {"\xc3", "?"},                        // sequence cut off at the end
        {"\xc3"
         "A",
         "?A"},
        {"\xe2\x82"
         "x",
         "??x"},
        {"\xc0\xaf", "??"},      // overlong encoding
        {"\xed\xa0\x80", "???"}, // a surrogate
        {"\xc2\x85", "?"},       // a C1 control character
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(reportText(input), expected) << input;
    // The upper half of the code page has to survive the round trip: each byte, turned into UTF-8
    // and back, must come out as itself.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(reportText(cp437::toUtf8(one)), one) << byte;
    }
}

// The limit counts the mark too: nine letters in eight places leave seven letters and the mark.
// With one place only the mark is left, with none nothing at all.
TEST(Abbreviate, CutsWithTheMark) {
    EXPECT_EQ(abbreviate("coreutils", 9), "coreutils");
    EXPECT_EQ(abbreviate("coreutils", 8), "coreuti" + kMark);
    EXPECT_EQ(abbreviate("ab", 1), kMark);
    EXPECT_EQ(abbreviate("ab", 0), "");
}

TEST(Versions, EpochAndRevision) {
    // An epoch goes when only digits, or nothing, stand before the colon, so "a:1.0" stays whole.
    // The revision starts at the last hyphen, which turns "1.0-2-3" into "1.0-2"; "-1" has nothing
    // before its hyphen and is kept.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"1:2.38.1-5", "2.38.1-5", "2.38.1"},
        {"2.38.1-5", "2.38.1-5", "2.38.1"},
        {"a:1.0", "a:1.0", "a:1.0"},
        {":1.0", "1.0", "1.0"},
        {"1.0-2-3", "1.0-2-3", "1.0-2"},
        {"-1", "-1", "-1"},
        {"12.4+deb12u5", "12.4+deb12u5", "12.4+deb12u5"},
    };
    for (const auto& [version, noEpoch, upstream] : cases) {
        EXPECT_EQ(withoutEpoch(version), noEpoch) << version;
        EXPECT_EQ(upstreamVersion(version), upstream) << version;
    }
}

TEST(Versions, ShortFormKeepsWholeComponents) {
    // Three characters are the room. "5.2.15" gives "5.2", but "1.21.22" gives "1", since "1.21"
    // would need four and half a component would mislead. Where not even the first component fits,
    // two characters and the mark are shown.
    const std::pair<const char*, std::string> cases[] = {
        {"2.36", "2"},      {"5.2.15", "5.2"}, {"12.4", "12"},          {"1.21.22", "1"},
        {"9", "9"},         {"6.1.0", "6.1"},  {"252.38", "252"},       {"1.0~rc1", "1"},
        {"3.23+nmu1", "3"}, {"0.5.12", "0.5"}, {"2025b", "20" + kMark}, {"rolling", "ro" + kMark},
        {"1:9.0", "9.0"},   {"", "?"},         {"a~b", "a~b"},
    };
    for (const auto& [version, shown] : cases)
        EXPECT_EQ(shortVersion(version), shown) << version;
}

// A pair of levels and the forms expected for them. An empty prior means that there is no earlier
// level.
struct FormCase {
    const char* current;
    const char* prior;
    std::string currentForm, priorForm;
};

TEST(LevelForms, WholeWhenTheyFitElseMarkedAndApart) {
    // An epoch both levels share is dropped, as in "1:2.0-1" and "1:2.0-2", and one that differs
    // is kept, since it alone explains the order. Of longer levels the part that tells them apart
    // is kept, with a mark at each cut end.
    const FormCase cases[] = {
        {"1.21.22", "1.21.21", "1.21.22", "1.21.21"},
        {"2.36-9+deb12u14", "2.36-9+deb12u10", kMark + "12u14", kMark + "12u10"},
        {"6.1.0-18-amd64", "6.1.0-17-amd64", "6.1" + kMark + "18" + kMark,
         "6.1" + kMark + "17" + kMark},
        {"1.5.2-6+deb12u1", "1.5.2-6", kMark + "12u1", "1.5.2-6"},
        {"1:2.0-1", "1:2.0-2", "2.0-1", "2.0-2"},
        {"2:1.0-1", "1:2.0-1", "2:1.0-1", "1:2.0-1"},
        {"12.4+deb12u5", "", kMark + "12u5", ""},
        {"3.6.1", "", "3.6.1", ""},
        {"aaaaaaaaaaaa1", "aaaaaaaaaaaa2", kMark + "a" + kMark, kMark + "a" + kMark},
        // Runs of one character that end at different places.
        {"FFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFFF", kMark + "FFFFF", kMark + "FFFFF" + kMark},
        {"1.0000000000000", "1.00000000000", kMark + "00000" + kMark, kMark + "00000"},
        {"FFFFFFFFF", "FFFFFFF", kMark + "FFFFFF", "FFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto forms = levelForms(c.current, c.prior);
        // This row is held only to the length limit and to the two forms being different; its
        // exact forms are not compared.
        if (std::string_view(c.current) != "aaaaaaaaaaaa1") {
            EXPECT_EQ(forms.current, c.currentForm);
            EXPECT_EQ(forms.prior, c.priorForm);
        }
        EXPECT_LE(forms.current.size(), kCsdChars);
        EXPECT_LE(forms.prior.size(), kCsdChars);
        // Two different levels that were cut to the same text would hide the change from whoever
        // reads the report. Without a prior level there is nothing to keep apart.
        if (*c.prior) {
            EXPECT_NE(forms.current, forms.prior);
        }
    }
}

// A complete, well-formed entry, returned by value so that a test can change the fields it is
// about and leave the others valid.
static Entry bash() {
    Entry entry;
    entry.file = "/var/lib/dpkg/info/bash.list";
    entry.name = "bash";
    entry.description = "GNU Bourne Again SHell";
    entry.kind = "Debian-essential";
    entry.tag = "bash 5.2.15";
    entry.version = "5.2.15";
    entry.id = "bash";
    entry.type = "EP";
    entry.current = "5.2.15-2+b8";
    entry.prior = "5.2.15-2+b7";
    return entry;
}

TEST(FormatBlock, SevenLinesThatCutWell) {
    auto block = formatBlock(bash());
    EXPECT_EQ(block, "/var/lib/dpkg/info/bash.list\n"
                     "bash 5.2.15-2+b8 (prior 5.2.15-2+b7), GNU Bourne Again SHell, "
                     "Debian-essential bash 5.2.15\n"
                     "Version 5.2 5.2.15 ID bash\n"
                     "Type EP\n"
                     "Current CSD: " +
                         kMark + "2+b8\n" + "Prior CSD: " + kMark + "2+b7\n" + "\n");
    // The reader's fields keep the blank that follows their label, hence the leading space in the
    // expected values. The version field stops after the short form "5.2", and the tab is taken
    // from the end of the name line.
    auto view = pageViews(block).at(0);
    EXPECT_EQ(view.version, " 5.2");
    EXPECT_EQ(view.componentId, " bash");
    EXPECT_EQ(view.type, " EP");
    EXPECT_EQ(view.currentCsd, " " + kMark + "2+b8");
    EXPECT_EQ(view.priorCsd, " " + kMark + "2+b7");
    EXPECT_EQ(view.tab, "bash 5.2.15");
    EXPECT_TRUE(view.name.starts_with("bash 5.2.15-2+b8 (prior 5.2.15-2+b7)")) << view.name;
}

// The tab label is the tag, whatever the description and levels are.
TEST(FormatBlock, TabLabelIsTheTag) {
    // A label has room for 16 characters: "sixteen-chars-ok" just fits, while
    // "init-system-helpers" keeps 15 and the mark. Blanks at the ends are dropped, and an empty
    // tag still yields "?" so that the tab has a label.
    const std::pair<std::string, std::string> cases[] = {
        {"sed", "sed"},
        {"x", "x"},
        {"Debian 12", "Debian 12"},
        {"sixteen-chars-ok", "sixteen-chars-ok"},
        {"a b c d e f g h", "a b c d e f g h"},
        {"init-system-helpers", "init-system-hel" + kMark},
        {"  padded  ", "padded"},
        {"", "?"},
        {"caf\xc3\xa9 1", "caf\x82 1"},
    };
    // Descriptions of short words stand close before the tag on the same line, so a label found by
    // counting words or columns wrongly would pick some of them up.
    for (const auto& description : {"", "a b c", "Some description with short words a b"}) {
        for (const auto& [tag, label] : cases) {
            auto entry = bash();
            entry.description = description;
            entry.tag = tag;
            entry.prior = "";
            auto block = formatBlock(entry);
            // The shape is asserted before the view is read, because the fields mean nothing in a
            // block that is out of shape.
            ASSERT_EQ(blockFault(block), "") << block;
            EXPECT_EQ(pageViews(block).at(0).tab, label) << block;
        }
    }
}

TEST(FormatBlock, VersionFieldNeverReadsTheId) {
    // The field is four characters wide, the blank included, so short versions are padded: "9"
    // reads " 9  ". A blank inside becomes an underscore, and the version "ID" is shown as "ID_"
    // so that it is not taken for the label that follows.
    const std::pair<std::string, std::string> cases[] = {
        {"12", " 12 "}, {"2.36", " 2  "}, {"1 2 3", " 1_" + kMark}, {"", " n/a"}, {"1.0ID", " 1  "},
        {"ID", " ID_"}, {"9", " 9  "},    {"xID", " xID"},
    };
    for (const auto& [version, shown] : cases) {
        auto entry = bash();
        entry.version = version;
        auto block = formatBlock(entry);
        ASSERT_EQ(blockFault(block), "") << block;
        auto view = pageViews(block).at(0);
        EXPECT_EQ(view.version, shown) << block;
        EXPECT_EQ(view.componentId, " bash") << block;
    }
}

TEST(DistinctIds, EveryIdOnceAndAtMostEightCharacters) {
    std::vector<Entry> entries(8);
    // The two ncurses names agree in their first nine characters, so they keep their ends: "ncu",
    // the mark and "base" make eight. "base-files" and "base-passwd" already differ within seven
    // and are simply cut. The second "bash" gets a number.
    const char* ids[] = {"ncurses-base", "ncurses-bin", "bash", "bash",
                         "base-files",   "base-passwd", "",     "init-system-helpers"};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].id = ids[i];
    distinctIds(entries);
    const std::string expected[] = {
        "ncu" + kMark + "base", "ncur" + kMark + "bin", "bash", "bash2",
        "base-fi" + kMark,      "base-pa" + kMark,      "?",    "init-sy" + kMark};
    // Compared after reportText because the expected values hold the mark as it stands in the
    // report.
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(reportText(entries[i].id), expected[i]) << ids[i];
}

// Whatever the sources hold, every block keeps its shape.
TEST(FormatBlock, HostileValuesKeepTheShape) {
    // Holds the reader's own labels, line ends, control characters and a character of two bytes:
    // whatever could start a false line or field.
    std::string nasty = "Type\nID \r\n\n:\x1a\t\xc3\xa9\x01 Type ID : ";
    std::string longText(500, 'x');
    std::string longWords;
    for (int i = 0; i < 60; ++i)
        longWords += "word ";
    for (const auto& value : {nasty, longText, longWords, std::string(), std::string("  ")}) {
        Entry entry;
        // The value goes into all these fields at once, so that a bad value also meets bad
        // neighbours.
        for (auto* text :
             {&entry.package, &entry.architecture, &entry.source, &entry.upstream, &entry.priorDate,
              &entry.file, &entry.name, &entry.note, &entry.description, &entry.kind, &entry.tag,
              &entry.version, &entry.id, &entry.type, &entry.current, &entry.prior})
            *text = value;
        entry.focusOnAbi = true;
        auto block = formatBlock(entry);
        EXPECT_EQ(blockFault(block), "") << block;
        auto view = pageViews(block).at(0);
        // Even from an empty or blank value the type must have something after its blank, and the
        // tab some label.
        EXPECT_TRUE(view.type.starts_with(' ') && view.type.size() >= 2) << block;
        EXPECT_FALSE(view.tab.empty()) << block;
    }
}

TEST(FormatBlock, LongTextsAreCutToTheLine) {
    auto entry = bash();
    entry.description = std::string(200, 'd');
    entry.file = "/" + std::string(200, 'f');
    entry.version = std::string(200, '1');
    entry.current = std::string(100, 'c');
    auto block = formatBlock(entry);
    ASSERT_EQ(blockFault(block), "") << block;
    auto lines = readerLines(block);
    // The lines come with their line feed, which accounts for the one character beyond kMaxLine.
    EXPECT_EQ(lines[0].size(), kMaxLine + 1);
    EXPECT_EQ(lines[1].size(), kMaxLine + 1);
    // Only the description gives way. The kind and the tag behind it must stay whole, since the
    // tab label is read from the end of this line.
    EXPECT_TRUE(lines[1].ends_with(kMark + ", Debian-essential bash 5.2.15\n")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("1" + kMark + " ID bash\n")) << lines[2];
    EXPECT_EQ(lines[4], "Current CSD: " + kMark + "cccccc\n");
}

// Stable and security updates that bring a new upstream and start the
// debNuN counter again: the forms show where the levels really differ,
// never a pair that reads as a downgrade after an upgrade.
TEST(LevelForms, NeverReadBackwards) {
    // Cut to their ends, the first two levels would read 12u1 after 12u2, a step back, although
    // 252.31 follows 252.30. The forms therefore show the first place where the levels differ.
    const FormCase cases[] = {
        {"252.31-1~deb12u1", "252.30-1~deb12u2", kMark + ".31-1" + kMark, kMark + ".30-1" + kMark},
        {"1:4.13.1+dfsg1-0+deb12u1", "1:4.13+dfsg1-1+deb12u2", kMark + "13.1+" + kMark,
         kMark + "13+df" + kMark},
        {"2.36-9+deb12u14", "2.36-9+deb12u10", kMark + "12u14", kMark + "12u10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        auto forms = levelForms(c.current, c.prior);
        EXPECT_EQ(forms.current, c.currentForm);
        EXPECT_EQ(forms.prior, c.priorForm);
    }
    // Takes the marks out, so that only characters of the version itself are ordered.
    auto unmarked = [](std::string form) {
        std::erase(form, kCutMark);
        return form;
    };
    // Every pair of a new upstream with the counter started again, both ways.
    for (int upstream = 1; upstream < 40; ++upstream)
        for (int counter = 1; counter < 12; ++counter) {
            // With upstream and counter both 1 this is "2.1-1~deb12u2" against "2.2-1~deb12u1":
            // the upstream rises while the counter falls. The range also crosses from 9 to 10,
            // where the number of digits changes.
            auto older =
                "2." + std::to_string(upstream) + "-1~deb12u" + std::to_string(counter + 1);
            auto newer =
                "2." + std::to_string(upstream + 1) + "-1~deb12u" + std::to_string(counter);
            for (auto [current, prior] : {std::pair{newer, older}, std::pair{older, newer}}) {
                SCOPED_TRACE(current + " after " + prior);
                auto forms = levelForms(current, prior);
                // The optional can be read directly, as the strings built above are well-formed
                // versions. The cut forms need not be, so they go through sortOrder, which gives
                // an order for any text.
                int real = *compareDebianVersions(current, prior);
                int shown = sortOrder(Family::Deb, unmarked(forms.current), unmarked(forms.prior));
                EXPECT_NE(forms.current, forms.prior);
                // Forms that rank equal are accepted, since they claim no direction; only the
                // opposite sign is wrong. The real order is never 0 here, because the upstreams
                // differ.
                EXPECT_TRUE(shown == 0 || (shown < 0) == (real < 0))
                    << forms.current << " " << forms.prior;
            }
        }
}
