// Every item of the four dialog templates, in template order, as the
// program's pages and wait dialog are laid out.
#include "resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

// One presentation parameter that an item must carry. The alternative held by value also picks the
// comparison in expectTemplate: a LONG is checked as a number, a string by its characters and
// their NUL.
struct Param {
    ULONG id;
    std::variant<LONG, std::string> value; // a colour index or a font
};

// What one DLGITEM must hold. Items are matched by their place in the template and not by id, as
// ids repeat: the wait dialog uses 101 for both its frame and its first text.
struct Item {
    PCSZ className;
    USHORT id;
    // Position and size in dialog units, measured from the lower left corner as Presentation
    // Manager does, so a larger y is higher on the page.
    SHORT x, y, cx, cy;
    ULONG style;
    std::string text;
    std::vector<Param> params;
};

Param font(const char* name) {
    return {PP_FONTNAMESIZE, std::string(name)};
}
Param fore(LONG color) {
    return {PP_FOREGROUNDCOLORINDEX, color};
}
Param back(LONG color) {
    return {PP_BACKGROUNDCOLORINDEX, color};
}

// Compares a template with the expected list item by item, the frame being item 0. The ASSERT
// lines leave this function only, so the calling test goes on after it returns.
void expectTemplate(const DLGTEMPLATE& dlg, const std::vector<Item>& expected) {
    EXPECT_EQ(dlg.codepage, 437);
    EXPECT_EQ(dlg.focusItem, 0) << "no item has the initial focus";
    // The loop below indexes dlg.items by the expected count, so a shorter template must stop
    // here.
    ASSERT_EQ(dlg.itemCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const DLGITEM& got = dlg.items[i];
        const Item& want = expected[i];
        SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_STREQ(got.className, want.className);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.frameFlags, 0u);
        // An item without text must have an empty string; building a std::string from null is
        // undefined.
        ASSERT_NE(got.text, nullptr);
        EXPECT_EQ(std::string(got.text), want.text);
        ASSERT_EQ(got.presParamCount, want.params.size());
        for (size_t p = 0; p < want.params.size(); ++p) {
            const DLGPRESPARAM& param = got.presParams[p];
            EXPECT_EQ(param.id, want.params[p].id) << "parameter " << p;
            if (auto* color = std::get_if<LONG>(&want.params[p].value)) {
                // The size is settled before the bytes are copied, and memcpy needs no LONG
                // alignment of param.value.
                ASSERT_EQ(param.cb, sizeof(LONG));
                LONG value;
                std::memcpy(&value, param.value, sizeof value);
                EXPECT_EQ(value, *color);
            } else {
                const std::string& name = std::get<std::string>(want.params[p].value);
                // The font 10.Tms Rmn has 10 characters and so a cb of 11. The equal size also
                // keeps memcmp within the parameter.
                ASSERT_EQ(param.cb, name.size() + 1) << "the NUL is counted";
                EXPECT_EQ(std::memcmp(param.value, name.c_str(), name.size() + 1), 0);
            }
        }
    }
}

// Frame style of the three pages. The wait dialog's frame has a dialog border instead and lacks
// WS_VISIBLE.
constexpr ULONG kPageFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS;

} // namespace

TEST(DialogTemplates, WaitDialog101) {
    ULONG text = SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE;
    expectTemplate(
        kWaitDialog,
        {
            {WC_FRAME,
             101,
             96,
             107,
             209,
             59,
             FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS,
             "Please wait",
             {}},
            {WC_STATIC, 101, 14, 44, 182, 8, text, "Running the OS/2 SysLevel command.", {}},
            {WC_STATIC, 102, 64, 32, 82, 8, text, "Please wait . . .", {}},
            {WC_STATIC, 103, 95, 11, 21, 16, SS_BITMAP | WS_GROUP | WS_VISIBLE, "#1047", {}},
        });
    // The comparison above covers this bit already; the separate check gives the reason when it
    // fails.
    EXPECT_EQ(kWaitDialog.items[0].style & WS_VISIBLE, 0u) << "shown only when asked";
}

TEST(DialogTemplates, ComponentPage1001) {
    ULONG label = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
    ULONG value = ES_RIGHT | ES_READONLY | WS_VISIBLE;
    // Matches the background of the page frame.
    std::vector<Param> grey{back(CLR_PALEGRAY)};
    // The last five fields come after the labels and in another order, so pair them by y: 1011 at
    // 39 belongs to Type, 1012 at 22 to Current CSD, 1013 at 4 to Prior CSD, 1014 at 74 to
    // Component Id and 1015 at 57 to Version.
    expectTemplate(kComponentPage,
                   {
                       {WC_FRAME,
                        1001,
                        0,
                        0,
                        175,
                        138,
                        kPageFrame,
                        "",
                        {back(CLR_PALEGRAY), font("10.Tms Rmn")}},
                       {WC_STATIC, 1003, 9, 110, 47, 9, label, "Filename:", {}},
                       {WC_ENTRYFIELD,
                        1002,
                        11,
                        96,
                        104,
                        8,
                        ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | ES_READONLY | WS_VISIBLE,
                        "",
                        {back(CLR_PALEGRAY), fore(CLR_DARKBLUE)}},
                       {WC_STATIC, 1004, 9, 74, 61, 9, label, "Component Id:", {}},
                       {WC_STATIC, 1005, 9, 57, 61, 9, label, "Version:", {}},
                       {WC_STATIC, 1006, 9, 39, 61, 9, label, "Type:", {}},
                       {WC_STATIC, 1007, 9, 22, 61, 9, label, "Current CSD:", {}},
                       {WC_STATIC, 1008, 9, 4, 61, 9, label, "Prior CSD:", {}},
                       {WC_ENTRYFIELD, 1011, 64, 39, 50, 10, value, "", grey},
                       {WC_ENTRYFIELD, 1012, 64, 22, 50, 10, value, "", grey},
                       {WC_ENTRYFIELD, 1013, 64, 4, 50, 10, value, "", grey},
                       {WC_ENTRYFIELD, 1014, 64, 74, 52, 10, value, "", grey},
                       {WC_ENTRYFIELD, 1015, 64, 57, 50, 10, value, "", grey},
                   });
}

// Template order is not screen order: the item with id 65535 comes last, but at y 96 it stands
// above the one with id 1009 at y 80.
TEST(DialogTemplates, AboutMakerPage1018) {
    ULONG text = SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE;
    std::vector<Param> headline{font("24.Tms Rmn"), fore(CLR_BLUE)};
    std::vector<Param> address{font("10.Tms Rmn")};
    std::vector<Param> contact{font("8.Tms Rmn"), fore(CLR_NEUTRAL)};
    const DLGITEM* items = kAboutMakerPage.items;
    // Must hold before items[3] to items[10] are read below. Those texts are taken from the
    // template itself, so this test fixes everything about the lines but their wording, which
    // OwnTextsFitAndAreFictional checks.
    ASSERT_EQ(kAboutMakerPage.itemCount, 12u);
    // The address and contact lines are ours; their places, fonts and colours are fixed.
    expectTemplate(kAboutMakerPage,
                   {
                       {WC_FRAME, 1018, 0, 0, 150, 138, kPageFrame, "", {}},
                       {WC_STATIC, 1009, 0, 80, 129, 17, text, " Software", headline},
                       {WC_STATIC, 1008, 54, 65, 21, 16, SS_BITMAP | WS_VISIBLE, "#1048", {}},
                       {WC_STATIC, 1010, 4, 57, 121, 8, text, items[3].text, address},
                       {WC_STATIC, 1011, 4, 50, 121, 8, text, items[4].text, address},
                       {WC_STATIC, 1012, 4, 43, 121, 8, text, items[5].text, address},
                       {WC_STATIC, 1013, 4, 36, 121, 8, text, items[6].text, address},
                       {WC_STATIC, 1014, 0, 26, 133, 8, text, items[7].text, contact},
                       {WC_STATIC, 1015, 4, 19, 121, 8, text, items[8].text, contact},
                       {WC_STATIC, 1016, 4, 12, 121, 8, text, items[9].text, contact},
                       {WC_STATIC, 1017, 4, 6, 121, 8, text, items[10].text, contact},
                       {WC_STATIC, 65535, 0, 96, 129, 14, text, "Birchgate", headline},
                   });
}

TEST(DialogTemplates, AboutProgramPage1020) {
    ULONG text = SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE;
    std::vector<Param> small{font("8.Tms Rmn")};
    // Guards items[3] and items[4] below, whose wording is again left to the last test. Id 1008
    // serves both a text and the bitmap on this page, so only their places tell them apart.
    ASSERT_EQ(kAboutProgramPage.itemCount, 7u);
    expectTemplate(
        kAboutProgramPage,
        {
            {WC_FRAME, 1020, 0, 0, 150, 138, kPageFrame, "", {}},
            {WC_STATIC,
             1003,
             0,
             94,
             123,
             17,
             text,
             "Quindle",
             {font("24.Tms Rmn"), fore(CLR_BLUE)}},
            {WC_STATIC,
             1005,
             51,
             53,
             34,
             15,
             text,
             "version 1.1",
             {font("8.Tms Rmn"), fore(CLR_DARKRED)}},
            {WC_STATIC, 1006, 16, 20, 102, 8, text, kAboutProgramPage.items[3].text, small},
            {WC_STATIC, 1007, 28, 11, 79, 8, text, kAboutProgramPage.items[4].text, small},
            {WC_STATIC, 1008, 16, 37, 102, 15, text, "Birchgate Software", {}},
            {WC_STATIC, 1008, 57, 72, 21, 16, SS_BITMAP | WS_VISIBLE, "#1047", {}},
        });
}

// The texts left to us: present, short enough for one line of their item,
// and plainly fictional where they name an address or a contact.
TEST(DialogTemplates, OwnTextsFitAndAreFictional) {
    struct Line {
        const DLGITEM& item;
        size_t maxChars;
    } lines[] = {
        {kAboutProgramPage.items[3], 34}, {kAboutProgramPage.items[4], 28},
        {kAboutMakerPage.items[3], 30},   {kAboutMakerPage.items[4], 30},
        {kAboutMakerPage.items[5], 30},   {kAboutMakerPage.items[6], 30},
        {kAboutMakerPage.items[7], 40},   {kAboutMakerPage.items[8], 40},
        {kAboutMakerPage.items[9], 40},   {kAboutMakerPage.items[10], 40},
    };
    for (const Line& line : lines) {
        std::string text = line.item.text;
        SCOPED_TRACE(text);
        EXPECT_FALSE(text.empty());
        EXPECT_LE(text.size(), line.maxChars);
    }
    // These indexes follow the template's order, so moving a line there means changing them here.
    std::string phone1 = kAboutMakerPage.items[5].text, phone2 = kAboutMakerPage.items[6].text;
    std::string mail = kAboutMakerPage.items[7].text;
    EXPECT_NE(phone1.find("555-01"), std::string::npos) << "a number of the fictional range";
    EXPECT_NE(phone2.find("555-01"), std::string::npos);
    EXPECT_NE(mail.find("@example."), std::string::npos) << "a reserved example domain";
}
