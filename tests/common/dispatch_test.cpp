/*
 * Feeds encoded messages to Dispatch and checks which of them reach the handler and with what
 * content. Each case gives a direction and raw bytes; Dispatch decodes them and calls the matching
 * On overload of a Recorder, which notes the message as text. An empty list of notes means that
 * the message was dropped without a call.
 */
#include "common/protocol/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skarn::protocol {
namespace {

// Notes each message it is handed, with the context it came with.
struct Recorder {
    std::vector<std::string> seen;
    // The overload chosen by type is the handler's whole interface. There is none for KeepAlive,
    // which is how a message without a taker is tested.
    void On(const Course& course, int sender) {
        seen.push_back("Course " + std::to_string(course.unit) + " from " + std::to_string(sender));
    }
    void On(const Login& login, int) { seen.push_back("Login " + login.name); }
    void On(const LoginResult&, int) { seen.push_back("LoginResult"); }
    void On(const UnitSnapshot& snapshot, int) {
        seen.push_back("Snapshot of " + std::to_string(snapshot.records.size()));
    }
};

TEST(Dispatch, OnlyWholeMessagesOfTheDirectionWithTheirIndexesInRangeReachTheHandler) {
    Bytes shortCourse = Encode(Course{0, 7});
    shortCourse.erase(shortCourse.begin() + 3);
    // Written byte by byte to get a list that is wrong in its length alone: opcode, owner 4, a
    // count of 61, then 61 * 14 = 854 zero bytes and the correct trailer. The size matches the
    // count, so it must be the limit of 60 that refuses it.
    Bytes longList = {UnitSnapshot::kOpcode, 4, kMaxSnapshotRecords + 1};
    constexpr size_t kRecordBytes = 14;
    longList.resize(longList.size() + kRecordBytes * (kMaxSnapshotRecords + 1), 0);
    longList.push_back(Trailer(UnitSnapshot::kOpcode));
    struct Case {
        const char* name;
        Direction direction;
        Bytes bytes;
        std::vector<std::string> seen;
    };
    // Accepted and refused cases stand in pairs where a limit is tested: a base's course passes
    // with unit 3 and is dropped with unit 4.
    const Case cases[] = {
        {"a course", Direction::kToServer, Encode(Course{3, 7}), {"Course 7 from 5"}},
        {"a base's course", Direction::kToClient, Encode(Course{kBasesOwner, 3}), {"Course 3 from 5"}},
        {"a base that does not exist", Direction::kToClient, Encode(Course{kBasesOwner, 4}), {}},
        {"an owner out of range", Direction::kToServer, Encode(Course{21, 0}), {}},
        {"one byte short", Direction::kToServer, shortCourse, {}},
        {"the same opcode read by its direction",
         Direction::kToServer,
         Encode(Login{"ada", "0.357c"}),
         {"Login ada"}},
        {"a message of the other direction", Direction::kToServer, Encode(LoginResult{}), {}},
        {"a message the handler does not take", Direction::kToServer, Encode(KeepAlive{}), {}},
        {"an unknown opcode", Direction::kToServer, Bytes{'Z', 0xA5}, {}},
        {"nothing", Direction::kToServer, Bytes{}, {}},
        // The list's length is the message's; each record's indexes are its handler's to check.
        {"a list with a bad record",
         Direction::kToClient,
         Encode(UnitSnapshot{4, {SnapshotRecord{60}}}),
         {"Snapshot of 1"}},
        {"a list of 61", Direction::kToClient, longList, {}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case keeps notes from running over into the next. The 5 is
        // passed through to On as the sender, hence "from 5" in the expected texts.
        Recorder recorder;
        Dispatch(c.direction, c.bytes, recorder, 5);
        EXPECT_EQ(recorder.seen, c.seen) << c.name;
    }
}

}  // namespace
}  // namespace skarn::protocol
