/*
 * Examines the resource table that the program registers before main, as kept by the recording
 * PmAddResources. The first test fixes the number of calls and the types and ids; the others look
 * entries up with find and check that dialogs point to the templates themselves and that icon and
 * bitmap data decode to 32 by 32 images.
 */
#include "formats.h"
#include "recorded_resources.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace {

// Returns a pointer into table, valid while the table is, or null when nothing has this type and
// id.
const RESOURCE* find(const std::vector<RESOURCE>& table, ULONG type, ULONG id) {
    for (const RESOURCE& r : table)
        if (r.type == type && r.id == id)
            return &r;
    return nullptr;
}

} // namespace

TEST(Registration, AddsExactlyTheProgramsResourcesBeforeMain) {
    // A second call would mean a second table, which the tests that read entry 0 would miss.
    ASSERT_EQ(recordedResourceCalls().size(), 1u);
    const std::vector<RESOURCE>& table = recordedResourceCalls()[0];
    // A multiset keeps duplicates, so an entry registered twice fails the comparison.
    std::multiset<std::pair<ULONG, ULONG>> kinds;
    for (const RESOURCE& r : table)
        kinds.insert({r.type, r.id});
    std::multiset<std::pair<ULONG, ULONG>> expected{
        {RT_DIALOG, 101},  {RT_DIALOG, 1001}, {RT_DIALOG, 1018}, {RT_DIALOG, 1020},
        {RT_BITMAP, 1047}, {RT_BITMAP, 1048}, {RT_POINTER, 111}, {RT_POINTER, 1}};
    EXPECT_EQ(kinds, expected);
}

TEST(Registration, DialogsPointToTheirTemplates) {
    const std::vector<RESOURCE>& table = recordedResourceCalls().at(0);
    EXPECT_EQ(find(table, RT_DIALOG, 101)->data, &kWaitDialog);
    EXPECT_EQ(find(table, RT_DIALOG, 1001)->data, &kComponentPage);
    EXPECT_EQ(find(table, RT_DIALOG, 1018)->data, &kAboutMakerPage);
    EXPECT_EQ(find(table, RT_DIALOG, 1020)->data, &kAboutProgramPage);
}

TEST(Registration, BothPointersHoldTheSameIcon) {
    const std::vector<RESOURCE>& table = recordedResourceCalls().at(0);
    const RESOURCE* icon = find(table, RT_POINTER, 111);
    const RESOURCE* copy = find(table, RT_POINTER, 1);
    ASSERT_TRUE(icon && copy);
    // Equal sizes keep memcmp within both blocks.
    ASSERT_EQ(icon->size, copy->size);
    EXPECT_EQ(std::memcmp(icon->data, copy->data, icon->size), 0);

    PmImage image;
    std::string error;
    ASSERT_TRUE(
        decodePointerFile(static_cast<const uint8_t*>(icon->data), icon->size, image, error))
        << error;
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.height, 32);
}

TEST(Registration, BitmapsAre32By32FourBitVersion2Files) {
    const std::vector<RESOURCE>& table = recordedResourceCalls().at(0);
    for (ULONG id : {1047u, 1048u}) {
        SCOPED_TRACE(id);
        const RESOURCE* r = find(table, RT_BITMAP, id);
        ASSERT_NE(r, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(r->data);
        // 14 bytes of file header and 64 of info header; having more than these makes the byte
        // indexes below valid, the highest of which is 30.
        ASSERT_GT(r->size, 14u + 64u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(bytes[14], 64);     // version 2 info header
        EXPECT_EQ(bytes[14 + 14], 4); // bits per pixel
        EXPECT_EQ(bytes[14 + 16], 0); // uncompressed
        PmImage image;
        std::string error;
        ASSERT_TRUE(decodeBitmapFile(bytes, r->size, image, error)) << error;
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
    }
}
