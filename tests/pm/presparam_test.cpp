// Presentation parameters: inheritance down the parent chain, changes that
// reach only the children without their own value, the colour table and
// the fonts that stand in for the platform's faces.
#include "internal.h"
#include "support.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The byte count takes in the terminating zero, so "10.Helv" is handed over as 8 bytes.
// CreationPresParams relies on the same convention for fonts in a creation buffer.
void setFont(HWND h, const char* name) {
    WinSetPresParam(h, PP_FONTNAMESIZE, ULONG(std::strlen(name) + 1), const_cast<char*>(name));
}

void setColourIndex(HWND h, ULONG id, LONG index) {
    WinSetPresParam(h, id, sizeof index, &index);
}

QWidget* widgetOf(HWND h) {
    return pm::realisedWidget(h);
}

// A small tree to test inheritance on: page holds plain, own and inner, and grandchild sits in
// inner, two steps below page. Only own starts with a font of its own, so it marks where a font
// set on page must stop. page and inner use the logging class, which lets a test read their
// messages back with loggedFor.
class PresParams : public ::testing::Test {
  protected:
    void SetUp() override {
        page = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 300, 200, NULLHANDLE, HWND_TOP,
                               1, nullptr, nullptr);
        plain = WinCreateWindow(page, WC_STATIC, "plain", SS_TEXT | WS_VISIBLE, 0, 0, 100, 20, page,
                                HWND_TOP, 2, nullptr, nullptr);
        own = WinCreateWindow(page, WC_STATIC, "own", SS_TEXT | WS_VISIBLE, 0, 30, 100, 20, page,
                              HWND_TOP, 3, nullptr, nullptr);
        setFont(own, "10.Helv");
        inner = WinCreateWindow(page, kLogClass, "", WS_VISIBLE, 0, 60, 100, 40, page, HWND_TOP, 4,
                                nullptr, nullptr);
        grandchild = WinCreateWindow(inner, WC_ENTRYFIELD, "x", WS_VISIBLE, 0, 0, 50, 10, inner,
                                     HWND_TOP, 5, nullptr, nullptr);
        // Drops what was logged while the windows were made.
        // ChangeIsAnnouncedToWindowsThatInheritIt compares whole message lists, so leftovers from
        // creation would make it fail.
        messageLog.clear();
    }
    // Destroying page takes its descendants with it, so the other handles need no call of their
    // own.
    void TearDown() override { WinDestroyWindow(page); }
    HWND page = NULLHANDLE, plain = NULLHANDLE, own = NULLHANDLE, inner = NULLHANDLE,
         grandchild = NULLHANDLE;
};

TEST_F(PresParams, FontIsInheritedByChildrenWithoutTheirOwn) {
    setFont(page, "8.Tms Rmn");
    EXPECT_TRUE(QFontInfo(widgetOf(plain)->font()).family().startsWith("Nimbus Roman"));
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11 pixels; the 10 points of "own" are
    // 13.33, rounded to 13.
    EXPECT_EQ(widgetOf(plain)->font().pixelSize(), 11);
    // inner has no font either, so the lookup has to pass through it to reach page.
    EXPECT_TRUE(QFontInfo(widgetOf(grandchild)->font()).family().startsWith("Nimbus Roman"));
    EXPECT_TRUE(QFontInfo(widgetOf(own)->font()).family().startsWith("Nimbus Sans"));
    EXPECT_EQ(widgetOf(own)->font().pixelSize(), 13);

    // A later change travels down again, and still stops at "own".
    setFont(page, "24.Tms Rmn");
    EXPECT_EQ(widgetOf(plain)->font().pixelSize(), 32);
    EXPECT_EQ(widgetOf(grandchild)->font().pixelSize(), 32);
    EXPECT_EQ(widgetOf(own)->font().pixelSize(), 13);
}

TEST_F(PresParams, ChangeIsAnnouncedToWindowsThatInheritIt) {
    setFont(page, "8.Tms Rmn");
    // The whole list is compared, so a second announcement of the same change, or any other
    // message to the window, fails the test too.
    EXPECT_EQ(loggedFor(page), (std::vector<ULONG>{WM_PRESPARAMCHANGED}));
    EXPECT_EQ(loggedFor(inner), (std::vector<ULONG>{WM_PRESPARAMCHANGED}));
    setFont(inner, "10.Helv");
    // Setting inner's own font may log a message for inner. It is cleared away so that the check
    // below sees only the effect of the change on page.
    messageLog.clear();
    setFont(page, "24.Tms Rmn");
    EXPECT_TRUE(loggedFor(inner).empty()) << "inner has a font of its own now";
}

TEST_F(PresParams, ColoursAreInheritedAndOwnValuesWin) {
    setColourIndex(page, PP_FOREGROUNDCOLORINDEX, CLR_DARKBLUE);
    setColourIndex(page, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY);
    setColourIndex(own, PP_FOREGROUNDCOLORINDEX, CLR_DARKRED);
    EXPECT_EQ(widgetOf(plain)->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // The entry field shows its colours through the Text and Base roles, while the static texts
    // use WindowText and Window, hence the different roles for the same inherited values.
    EXPECT_EQ(widgetOf(grandchild)->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(widgetOf(grandchild)->palette().color(QPalette::Base), QColor(204, 204, 204));
    EXPECT_EQ(widgetOf(own)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
    // Red is in bits 16 to 23, so 0x00FF0000 is QColor(255, 0, 0). Being set after page's colour
    // index, it takes that index's place for plain, which inherits it.
    ULONG rgb = 0x00FF0000;
    WinSetPresParam(page, PP_FOREGROUNDCOLOR, sizeof rgb, &rgb);
    EXPECT_EQ(widgetOf(plain)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(PresParams, QueryLooksUpTheChainUnlessToldNot) {
    setColourIndex(page, PP_FOREGROUNDCOLORINDEX, CLR_BLUE);
    LONG value = 0;
    ULONG found = 0;
    // Two ids are asked for at once, and found tells which of them matched. Only the index was
    // set, two levels up on page, so it is the second id that is reported, and the result is the
    // number of bytes in the value.
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, &found,
                                sizeof value, &value, 0),
              sizeof value);
    EXPECT_EQ(found, PP_FOREGROUNDCOLORINDEX);
    EXPECT_EQ(value, CLR_BLUE);
    // The same value is out of reach with QPF_NOINHERIT, since grandchild itself has none; a
    // result of 0 means nothing was found.
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_FOREGROUNDCOLORINDEX, 0, nullptr, sizeof value,
                                &value, QPF_NOINHERIT),
              0u);
}

// The background as an RGB value or as an index: the newer holds, and the
// widget shows it.
TEST_F(PresParams, BackgroundColourAsRgbOrIndex) {
    // Three different components show a swapped byte order, which a grey or a pure colour could
    // hide or blur.
    const ULONG rgb = 0x336699;
    WinSetPresParam(page, PP_BACKGROUNDCOLOR, sizeof rgb, const_cast<ULONG*>(&rgb));
    EXPECT_EQ(widgetOf(plain)->palette().color(QPalette::Window), QColor(0x33, 0x66, 0x99));
    LONG index = 0;
    // Asked of page alone, the index is absent: setting the RGB value does not create a matching
    // index.
    EXPECT_EQ(WinQueryPresParam(page, PP_BACKGROUNDCOLORINDEX, 0, nullptr, sizeof index, &index,
                                QPF_NOINHERIT),
              0u);
    setColourIndex(page, PP_BACKGROUNDCOLORINDEX, CLR_PALEGRAY);
    EXPECT_EQ(widgetOf(plain)->palette().color(QPalette::Window), QColor(204, 204, 204));
    ULONG value = 0;
    EXPECT_EQ(WinQueryPresParam(page, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof value, &value,
                                QPF_NOINHERIT),
              0u)
        << "the index replaced the RGB value";
}

// Presentation parameters handed to WinCreateWindow as a buffer of records;
// a record that runs past the buffer's count is dropped.
TEST(CreationPresParams, RecordsOfTheBufferAreTheWindowsOwn) {
    // The layout is a byte count followed by records of id, data length and data, packed without
    // padding. With four-byte values the records take 16 + 12 + 12 = 40 bytes: the font's 8 bytes
    // of text, then two colour indices, each behind its 8-byte head.
    std::vector<uint8_t> buffer;
    auto put = [&buffer](ULONG v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        buffer.insert(buffer.end(), b, b + sizeof v);
    };
    const char font[] = "10.Helv";
    put(0); // the count, filled in below
    put(PP_FONTNAMESIZE);
    put(sizeof font);
    buffer.insert(buffer.end(), font, font + sizeof font);
    put(PP_FOREGROUNDCOLORINDEX);
    put(sizeof(LONG));
    put(static_cast<ULONG>(CLR_DARKRED));
    put(PP_BACKGROUNDCOLORINDEX);
    // The record claims 64 bytes but only one ULONG follows, so its end lies beyond the count. The
    // two complete records before it must still be taken.
    put(64); // more bytes than there are
    put(static_cast<ULONG>(CLR_BLUE));
    // The count covers the records only, not the count field itself, and can be written only once
    // all of them are in place.
    const ULONG count = static_cast<ULONG>(buffer.size() - sizeof(ULONG));
    std::memcpy(buffer.data(), &count, sizeof count);

    const HWND h = WinCreateWindow(HWND_OBJECT, WC_STATIC, "x", SS_TEXT, 0, 0, 10, 10, NULLHANDLE,
                                   HWND_TOP, 1, nullptr, buffer.data());
    char name[32] = {};
    // QPF_NOINHERIT proves that the values belong to the window itself. The size returned includes
    // the font name's terminating zero.
    EXPECT_EQ(WinQueryPresParam(h, PP_FONTNAMESIZE, 0, nullptr, sizeof name, name, QPF_NOINHERIT),
              sizeof font);
    EXPECT_STREQ(name, font);
    LONG index = 0;
    EXPECT_EQ(WinQueryPresParam(h, PP_FOREGROUNDCOLORINDEX, 0, nullptr, sizeof index, &index,
                                QPF_NOINHERIT),
              sizeof index);
    EXPECT_EQ(index, CLR_DARKRED);
    EXPECT_EQ(WinQueryPresParam(h, PP_BACKGROUNDCOLORINDEX, 0, nullptr, sizeof index, &index,
                                QPF_NOINHERIT),
              0u);
    WinDestroyWindow(h);
}

TEST(ColourTable, IndicesGiveThePlatformColours) {
    const std::pair<LONG, QColor> table[] = {
        {CLR_BLACK, QColor(0, 0, 0)},
        {CLR_WHITE, QColor(255, 255, 255)},
        {CLR_NEUTRAL, QColor(0, 0, 0)},
        {CLR_BLUE, QColor(0, 0, 255)},
        {CLR_RED, QColor(255, 0, 0)},
        {CLR_GREEN, QColor(0, 255, 0)},
        {CLR_DARKBLUE, QColor(0, 0, 128)},
        {CLR_DARKRED, QColor(128, 0, 0)},
        {CLR_PALEGRAY, QColor(204, 204, 204)},
        {CLR_DARKGRAY, QColor(128, 128, 128)},
        {CLR_BROWN, QColor(128, 128, 0)},
        {CLR_DARKCYAN, QColor(0, 128, 128)},
        {CLR_BACKGROUND, QColor(255, 255, 255)},
        {CLR_PINK, QColor(255, 0, 255)},
        {CLR_CYAN, QColor(0, 255, 255)},
        {CLR_YELLOW, QColor(255, 255, 0)},
        {CLR_DARKPINK, QColor(128, 0, 128)},
        {CLR_DARKGREEN, QColor(0, 128, 0)},
    };
    for (const auto& [index, colour] : table)
        EXPECT_EQ(pm::colourFromIndex(index), colour) << "index " << index;
    // CLR_DEFAULT names no colour of its own, and an invalid QColor says so; callers have to check
    // for it before they paint with the result.
    EXPECT_FALSE(pm::colourFromIndex(CLR_DEFAULT).isValid());
}

TEST(Fonts, PlatformFacesMapToMetricAlikeFontsAt96Dpi) {
    const struct {
        const char* name;
        const char* family;
        int pixels;
        bool bold;
    } table[] = {
        {"8.Tms Rmn", "Nimbus Roman", 11, false},
        {"10.Tms Rmn", "Nimbus Roman", 13, false},
        {"24.Tms Rmn", "Nimbus Roman", 32, false},
        {"8.Helv", "Nimbus Sans", 11, false},
        {"10.System Proportional", "Nimbus Sans", 13, false},
        {"12.Courier.Bold", "Nimbus Mono PS", 16, true},
    };
    for (const auto& row : table) {
        const QFont f = pm::fontFromName(row.name);
        // QFontInfo reports the font really in use, not the one requested, so these checks need
        // the Nimbus fonts installed. Comparing only the start of the name leaves room for a
        // suffix.
        EXPECT_TRUE(QFontInfo(f).family().startsWith(row.family)) << row.name;
        EXPECT_EQ(f.pixelSize(), row.pixels) << row.name;
        EXPECT_EQ(f.bold(), row.bold) << row.name;
    }
    // At 96 dpi this size would come to over 133 million pixels; the result is held to 1000.
    EXPECT_EQ(pm::fontFromName("99999999.Helv").pixelSize(), 1000) << "held to a drawable size";
    // A name without a size is no font; the default dialog font stands in.
    EXPECT_EQ(pm::fontFromName("Tms Rmn"), pm::defaultDialogFont());
    EXPECT_TRUE(QFontInfo(pm::defaultDialogFont()).family().startsWith("Nimbus Sans"));
    // Names are remembered; many more than the remembered few still each
    // give their own font, and the first ones again after them.
    for (int round = 0; round < 2; ++round) {
        for (int points = 1; points <= 300; ++points) {
            const std::string name = std::to_string(points) + ".Helv";
            // Adding 36, half of 72, before the integer division rounds to the nearest pixel: 10
            // points give 996 / 72 = 13, and 8 points give 804 / 72 = 11. The largest size here,
            // 300 points, gives 400 pixels and stays below the limit of 1000.
            ASSERT_EQ(pm::fontFromName(name).pixelSize(), (points * 96 + 36) / 72) << name;
        }
    }
}

// plain has no font of its own, so its presentation space must pick up the one inherited from
// page. The face name reported is the one the program asked for, not the Nimbus font that stands
// in for it.
TEST_F(PresParams, FontMetricsComeFromTheWindowsFont) {
    setFont(page, "8.Tms Rmn");
    HPS ps = WinGetPS(plain);
    ASSERT_NE(ps, NULLHANDLE);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(ps, sizeof fm, &fm));
    const QFontMetrics qm(pm::fontFromName("8.Tms Rmn"));
    EXPECT_EQ(fm.lAveCharWidth, qm.averageCharWidth());
    EXPECT_EQ(fm.lMaxBaselineExt, qm.height());
    EXPECT_GT(fm.lAveCharWidth, 0);
    EXPECT_STREQ(fm.szFacename, "Tms Rmn");

    // Only the bytes asked for are written.
    FONTMETRICS part;
    // The fill pattern makes a write past the limit visible: the first 64 bytes must equal the
    // full answer, and the byte at offset 64 must still be 0x5A.
    std::memset(&part, 0x5A, sizeof part);
    ASSERT_TRUE(GpiQueryFontMetrics(ps, 64, &part));
    EXPECT_EQ(std::memcmp(&part, &fm, 64), 0);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&part)[64], 0x5A);
    EXPECT_TRUE(WinReleasePS(ps));
    // The handle is dead once released, and a query through it has to fail rather than answer from
    // the old state.
    EXPECT_FALSE(GpiQueryFontMetrics(ps, sizeof fm, &fm)) << "released";
}

} // namespace
