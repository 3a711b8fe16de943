// Fit-to-font on real windows of the layer.
#include "fit_to_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Forwards every message to the default handler, so what happens to a window of this class comes
// from the system or from fitToFont.
MRESULT parentProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Shared by the allocation hooks below. SetUp clears both before each test body, so expected
// counts are those of that test alone.
int allocations = 0;
int releases = 0;

void* countingAllocate(size_t bytes) {
    ++allocations;
    return std::malloc(bytes);
}
// Counts the attempt before refusing it, which is how a test can tell a refused block from one
// that was never asked for.
void* refusingAllocate(size_t) {
    ++allocations;
    return nullptr;
}
void countingRelease(void* block) {
    ++releases;
    std::free(block);
}

class FitWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        hab = WinInitialize(0);
        queue = WinCreateMsgQueue(hab, 0);
        // A failed assertion here leaves SetUp and skips the test body, but TearDown still runs;
        // the handles start as NULLHANDLE for that case.
        ASSERT_TRUE(WinRegisterClass(hab, "FitParent", parentProc, 0, 0));
        parent = WinCreateWindow(HWND_DESKTOP, "FitParent", "", WS_VISIBLE, 10, 10, 600, 400,
                                 NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        // The font has to be set before the metrics are queried, or the measures would describe
        // another font than the one the window uses. The size passed includes the terminating
        // zero: 8 bytes for "10.Helv".
        char font[] = "10.Helv";
        WinSetPresParam(parent, PP_FONTNAMESIZE, sizeof font, font);
        FONTMETRICS metrics{};
        HPS ps = WinGetPS(parent);
        GpiQueryFontMetrics(ps, sizeof metrics, &metrics);
        WinReleasePS(ps);
        measures = fontMeasuresOf(metrics);
        // The tests derive button widths from this value and then divide by them, so a zero must
        // stop the test here.
        ASSERT_GT(measures.aveCharWidth, 0);
        ASSERT_GT(measures.lineHeight, 0);
        allocations = releases = 0;
        fitAllocate = countingAllocate;
        fitRelease = countingRelease;
    }
    void TearDown() override {
        // The hooks are globals that outlive the fixture, so the heap functions go back for
        // whatever runs next.
        fitAllocate = std::malloc;
        fitRelease = std::free;
        // Undone in reverse order of creation: the window, with its children, needs the queue, and
        // the queue needs the anchor block.
        WinDestroyWindow(parent);
        WinDestroyMsgQueue(queue);
        WinTerminate(hab);
    }

    // The parent is also the owner, and each child gets the same id 10, so tests tell children
    // apart by handle.
    HWND child(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy) {
        return WinCreateWindow(parent, cls, text, style | WS_VISIBLE, x, y, cx, cy, parent,
                               HWND_TOP, 10, nullptr, nullptr);
    }

    static SWP pos(HWND hwnd) {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }

    HAB hab = NULLHANDLE;
    HMQ queue = NULLHANDLE;
    HWND parent = NULLHANDLE;
    FontMeasures measures{};
};

// Works out the expected value by cutting toward zero: 15 at 2.5 gives 37, and -3 at 2.5 gives -7,
// not -8.
LONG scaled(LONG value, float scale) {
    return LONG(std::trunc(double(value) * double(scale)));
}

TEST_F(FitWindows, WindowWithoutChildrenTakesNothing) {
    EXPECT_EQ(fitToFont(hab, parent), 0);
    // With no child to move, no block may be requested at all.
    EXPECT_EQ(allocations, 0);
}

TEST_F(FitWindows, ButtonTooNarrowForItsTextWidensEveryChildByItsRatio) {
    // Twelve characters on a button half as wide as they need.
    LONG cx = LONG(16 * measures.aveCharWidth) / 2;
    HWND button = child(WC_BUTTON, "Twelve chars", BS_PUSHBUTTON, 15, 30, cx, 24);
    HWND field = child(WC_ENTRYFIELD, "x", ES_LEFT, -3, 80, 50, 20);
    // The need is the 12 characters plus 4, in average widths. With a width of 6, cx is 48 and the
    // need 96, so the scale is 2: x goes from 15 to 30 and cx from 48 to 96.
    float scale = float(double(16 * measures.aveCharWidth) / double(cx));
    ASSERT_GT(scale, 1.9f);
    SWP parentBefore = pos(parent);

    EXPECT_EQ(fitToFont(hab, parent), 0);

    SWP b = pos(button);
    EXPECT_EQ(b.x, scaled(15, scale));
    EXPECT_EQ(b.cx, scaled(cx, scale));
    EXPECT_EQ(b.y, 30);
    EXPECT_EQ(b.cy, 24);
    SWP f = pos(field);
    EXPECT_EQ(f.x, scaled(-3, scale));
    EXPECT_LT(f.x, -3) << "negative positions are scaled toward zero, not rounded up";
    EXPECT_EQ(f.cx, scaled(50, scale));
    EXPECT_EQ(f.y, 80);
    EXPECT_EQ(f.cy, 20);
    SWP p = pos(parent);
    EXPECT_EQ(p.x, parentBefore.x);
    EXPECT_EQ(p.y, parentBefore.y);
    EXPECT_EQ(p.cx, parentBefore.cx);
    EXPECT_EQ(p.cy, parentBefore.cy);
    // One block serves both children and is given back before the call returns.
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(releases, 1);
}

TEST_F(FitWindows, ChildrenThatFitAreNotMoved) {
    // Two characters plus 4 need 6 average widths, well under 300. The entry field and the private
    // window are far too narrow for their texts, yet neither may trigger any scaling.
    HWND wide = child(WC_BUTTON, "OK", BS_PUSHBUTTON, 15, 30, 300, 24);
    HWND field = child(WC_ENTRYFIELD, "a text far too long for this field", ES_LEFT, 5, 80, 10, 20);
    HWND priv = child("FitParent", "a text far too long for this window", 0, 7, 120, 10, 20);
    EXPECT_EQ(fitToFont(hab, parent), 0);
    EXPECT_EQ(pos(wide).x, 15);
    EXPECT_EQ(pos(wide).cx, 300);
    EXPECT_EQ(pos(field).x, 5);
    EXPECT_EQ(pos(field).cx, 10);
    EXPECT_EQ(pos(priv).x, 7);
    EXPECT_EQ(pos(priv).cx, 10);
    EXPECT_EQ(releases, 1);
}

TEST_F(FitWindows, EmptyTextCountsFourCharacters) {
    // Four characters need 4 * width; the button has half of that.
    LONG cx = LONG(4 * measures.aveCharWidth) / 2;
    HWND button = child(WC_BUTTON, "", BS_PUSHBUTTON, 10, 30, cx, 24);
    EXPECT_EQ(fitToFont(hab, parent), 0);
    float scale = float(double(4 * measures.aveCharWidth) / double(cx));
    EXPECT_EQ(pos(button).cx, scaled(cx, scale));
    EXPECT_GT(pos(button).cx, cx);
}

// The first text has 20 characters; with the 4 extra that is 24 widths, exactly cx, so the ratio
// is 1 and nothing moves. The first call thus leaves the wrapping control at cx, and its growth
// after the second call can only come from the plain one.
TEST_F(FitWindows, StaticUsesItsWordBreakStyle) {
    // Wide enough by width, far too small by area: only the non-wrapping one widens.
    LONG cx = LONG(24 * measures.aveCharWidth);
    LONG cy = LONG(measures.lineHeight);
    HWND wrapping = child(WC_STATIC, "twenty characters!!!", SS_TEXT | DT_WORDBREAK, 0, 10, cx, cy);
    EXPECT_EQ(fitToFont(hab, parent), 0);
    EXPECT_EQ(pos(wrapping).cx, cx) << "width ratio 24/24 does not widen";

    HWND plain = child(WC_STATIC, "twenty characters!!! and a good deal more text than fits",
                       SS_TEXT, 0, 40, cx, cy);
    EXPECT_EQ(fitToFont(hab, parent), 0);
    EXPECT_GT(pos(plain).cx, cx);
    EXPECT_GT(pos(wrapping).cx, cx) << "all children share the scale";
}

TEST_F(FitWindows, RefusedHeapLeavesEveryChildAsItWas) {
    fitAllocate = refusingAllocate;
    // At 8 pixels the button is too narrow for its 16 average widths, so it would be widened if
    // the block were granted. Unchanged positions therefore show that the refusal stopped the work
    // before any child moved.
    HWND button = child(WC_BUTTON, "Twelve chars", BS_PUSHBUTTON, 15, 30, 8, 24);
    EXPECT_EQ(fitToFont(hab, parent), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_EQ(pos(button).x, 15);
    EXPECT_EQ(pos(button).cx, 8);
}

} // namespace
