// Bitmaps and icons from the executable's resources: a bitmap static shows
// its bitmap, the frame shows its icon, and a broken resource gives one line
// on standard error and an empty image.
#include "formats.h"
#include "internal.h"
#include "support.h"

#include <QIcon>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// 32 × 32, left half red, right half blue; top-left corner transparent in
// the icon.
PmIndexedImage halves() {
    PmIndexedImage img;
    img.width = 32;
    img.height = 32;
    // The pixels are indexes into this palette, stored row by row: columns 0 to 15 hold 0 for red,
    // 16 to 31 hold 1 for blue.
    img.palette = {0xFF0000, 0x0000FF};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            img.pixels.push_back(x < 16 ? 0 : 1);
    return img;
}

// The order of these definitions matters: objects in one source file are initialised from top to
// bottom, and kResources takes the data pointers and sizes of both vectors. They must stay above
// it and must not change afterwards.
const std::vector<uint8_t> kBitmap = encodeBitmapFile(halves());
const std::vector<uint8_t> kIcon = [] {
    std::vector<bool> transparent(32 * 32, false);
    transparent[0] = true;
    return encodePointerFile(halves(), transparent);
}();
// Has the two letters a bitmap file begins with but ends after six bytes, before the file header
// is complete.
const uint8_t kBroken[] = {'B', 'M', 0x10, 0, 0, 0};

const RESOURCE kResources[] = {
    {RT_BITMAP, 9047, kBitmap.data(), ULONG(kBitmap.size())},
    {RT_BITMAP, 9048, kBroken, sizeof kBroken},
    {RT_POINTER, 9111, kIcon.data(), ULONG(kIcon.size())},
};
// The constructor runs before main, so the resources are in place before the first test. The 3
// must follow the number of entries in kResources.
struct Registered {
    Registered() { PmAddResources(kResources, 3); }
} registered;

class Images : public ::testing::Test {
  protected:
    void SetUp() override {
        parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 100, 100, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    }
    void TearDown() override { WinDestroyWindow(parent); }
    // The control is 31 by 26, smaller than the 32 by 32 bitmap, so a test that finds the full
    // size also shows that the pixmap was not scaled to fit.
    QLabel* bitmapStatic(PCSZ text) {
        HWND h = WinCreateWindow(parent, WC_STATIC, text, SS_BITMAP | WS_VISIBLE, 10, 10, 31, 26,
                                 parent, HWND_TOP, 1008, nullptr, nullptr);
        // Unchecked casts: they hold only while a WC_STATIC window of this style is realised as a
        // QLabel.
        return static_cast<QLabel*>(static_cast<QWidget*>(pm::realisedWidget(h)));
    }
    HWND parent = NULLHANDLE;
};

TEST_F(Images, BitmapStaticShowsTheNamedBitmap) {
    ASSERT_FALSE(kBitmap.empty());
    QLabel* label = bitmapStatic("#9047");
    const QImage image = label->pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(31, 31), QColor(0, 0, 255));
    EXPECT_TRUE(label->alignment() & Qt::AlignBottom) << "drawn from the lower-left corner";
}

TEST_F(Images, BrokenOrMissingBitmapSaysSoOnceAndShowsNothing) {
    const struct {
        PCSZ text;
        // Only the start of the line is compared, so the reason after the number may vary. The
        // entry for 9049, an id not registered above, gives its whole line.
        const char* line;
    } cases[] = {
        {"#9048", "pm: bitmap 9048: "},
        {"#9049", "pm: bitmap 9049: no such resource\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        QLabel* label = bitmapStatic(c.text);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        // The newline count then rules out a second message.
        EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(label->pixmap().isNull());
    }
}

TEST_F(Images, IconStaticShowsThePointerResource) {
    HWND h = WinCreateWindow(parent, WC_STATIC, "#9111", SS_ICON | WS_VISIBLE, 0, 0, 40, 40, parent,
                             HWND_TOP, 1, nullptr, nullptr);
    auto* label = static_cast<QLabel*>(static_cast<QWidget*>(pm::realisedWidget(h)));
    // Converting to a format with an alpha channel lets qAlpha read the pixel the same way
    // whatever format the pixmap came in.
    const QImage image = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(FrameIcon, ComesFromThePointerResource) {
    // With FCF_ICON the frame takes its icon from the resource whose id is passed as the frame's
    // own, here 9111. The class name is null, so no client is made.
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_ICON;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "Icon", 0, NULLHANDLE, 9111, nullptr);
    ASSERT_NE(frame, NULLHANDLE);
    const QIcon icon = pm::realisedWidget(frame)->windowIcon();
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the mask's transparent corner";
    // The last pixel of the top row is in the blue half, which shows that the mask cleared the
    // corner and not the entire row.
    EXPECT_EQ(image.pixelColor(31, 0), QColor(0, 0, 255));
    WinDestroyWindow(frame);
}

} // namespace
