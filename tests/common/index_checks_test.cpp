/*
 * Checks the limits on the owner, unit and other indexes that messages carry, mostly at the last
 * valid value and the first invalid one. IsUnitIndex is tested directly, and IndicesInRange
 * through whole messages.
 */
#include "common/protocol/index_checks.h"
#include "common/protocol/messages.h"

#include <gtest/gtest.h>

namespace skarn::protocol {
namespace {

TEST(IndexChecks, UnitRangesDependOnTheOwner) {
    struct Row {
        int owner, unit;
        bool valid;
    };
    // Owners 0 to 19 have units 0 to 59, and owner 20 has units 0 to 3 only. Owner 21 and negative
    // values are refused.
    const Row rows[] = {{0, 0, true},   {19, 59, true}, {19, 60, false}, {20, 3, true},
                        {20, 4, false}, {21, 0, false}, {-1, 0, false},  {5, -1, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(IsUnitIndex(row.owner, row.unit), row.valid) << row.owner << " " << row.unit;
        // The message holds bytes, so -1 turns into 255 here, which is out of range for owner and
        // unit alike.
        EXPECT_EQ(IndicesInRange(Course{static_cast<uint8_t>(row.owner), static_cast<uint8_t>(row.unit)}),
                  row.valid && row.owner >= 0 && row.unit >= 0);
    }
}

TEST(IndexChecks, MessagesNamingIndicesOutsideTheirRanges) {
    EXPECT_TRUE(IndicesInRange(EnterChannel{5, 3, 0, 0, 0, 7, 0, ""}));
    EXPECT_FALSE(IndicesInRange(EnterChannel{6, 0, 0, 0, 0, 0, 0, ""}));
    EXPECT_FALSE(IndicesInRange(EnterChannel{0, 4, 0, 0, 0, 0, 0, ""}));
    EXPECT_FALSE(IndicesInRange(EnterChannel{0, 0, 0, 0, 0, 0, 8, ""}));
    // The first field may be 255, so it is not held to the owner range, while the units are
    // checked against their owners.
    EXPECT_TRUE(IndicesInRange(Attack{255, 59, 20, 3}));
    EXPECT_FALSE(IndicesInRange(Attack{0, 60, 0, 0}));
    EXPECT_FALSE(IndicesInRange(Attack{0, 0, 20, 4}));
    EXPECT_FALSE(IndicesInRange(SupplyRequest{0, 20, 0}));
    EXPECT_FALSE(IndicesInRange(CreateUnit{0, 60, 100}));
    EXPECT_FALSE(IndicesInRange(DeleteChannel{6}));
    EXPECT_TRUE(IndicesInRange(Chat{4, ""}));
    EXPECT_FALSE(IndicesInRange(Chat{5, ""}));
    // Owner 20 is valid for a course but not for a snapshot, even with an empty list.
    EXPECT_FALSE(IndicesInRange(UnitSnapshot{20, {}}));
    // Records have a check of their own, apart from the one for the owner and the list's length of
    // at most 60.
    EXPECT_FALSE(RecordsInRange(UnitSnapshot{0, {SnapshotRecord{60}}}));
    EXPECT_FALSE(IndicesInRange(UnitSnapshot{0, std::vector<SnapshotRecord>(61)}));
    EXPECT_TRUE(IndicesInRange(UnitSnapshot{19, std::vector<SnapshotRecord>(60)}));
    EXPECT_FALSE(IndicesInRange(Effect{'l', 0, 0, 20, 4}));
}

}  // namespace
}  // namespace skarn::protocol
