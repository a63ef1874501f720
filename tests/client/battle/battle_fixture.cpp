/*
 * Brings the battle state returned by Battle() into a known running condition and turns recorded
 * messages into values that tests can compare. StartBattle starts the battle with the recording
 * net client and then plugs the fixture's recorders in as its canvas. Enter and Place fill it with
 * participants and units, and Frame moves the clock and the units on. The battle holds pointers to
 * members of the fixture, so TearDown has to detach them before the fixture is destroyed.
 */
#include "tests/client/battle/battle_fixture.h"

#include "client/battle/unit.h"

namespace skarn::client {

namespace protocol = skarn::protocol;

std::vector<protocol::Course> RecordingNetClient::Courses() const {
    return All<protocol::Course>('m');
}
std::vector<protocol::Attack> RecordingNetClient::Attacks() const {
    return All<protocol::Attack>('d');
}
std::vector<protocol::Effect> RecordingNetClient::Effects() const {
    return All<protocol::Effect>('e');
}
std::vector<protocol::CreateUnit> RecordingNetClient::Creates() const {
    return All<protocol::CreateUnit>('u');
}

std::string RecordingNetClient::Opcodes() const {
    std::string opcodes;
    for (const auto& bytes : sent) {
        // An empty message still adds a character, so positions in the string match indexes in
        // sent.
        opcodes.push_back(static_cast<char>(bytes.empty() ? '?' : bytes[0]));
    }
    return opcodes;
}

void BattleFixture::StartBattle(int weapon1, int weapon2, const std::string& localTeamName, int localIndex) {
    BattleStart start;
    start.localIndex = localIndex;
    start.channelName = "Channel";
    start.teamNames = {localTeamName, "Red", "Green", "Pink"};
    start.maxEn = 500;
    start.weaponTable = kDefaultWeaponTable;
    start.weapon1Type = weapon1;
    start.weapon2Type = weapon2;
    start.net = &net;
    ASSERT_TRUE(battle().Start(start));
    // The canvas, view, orders and clock are assigned after Start, so they replace whatever Start
    // leaves there.
    battle().canvas = {&units, &minimap, &sight, &labels, &shapes, &sounds};
    battle().view = BattleView{};
    battle().orders = BattleOrders{};
    battle().frameTime = 10000;
}

void BattleFixture::TearDown() {
    battle().canvas = BattleCanvas::Silent();
    battle().net = nullptr;
    battle().effectDrawList.clear();
}

CPlayer& BattleFixture::Enter(int index, int spd) {
    CPlayer& player = Player(index);
    player.EnterBattle("P" + std::to_string(index), 30, 30, spd, 0, 1);
    return player;
}

CUnit& BattleFixture::Place(int participant, int slot, int x, int y, int heading, int value) {
    CPlayer& player = Player(participant);
    player.SpawnUnit(slot, value);
    CUnit& unit = *player.Unit(slot);
    // Position, leg and destination are made equal so that the unit has nowhere to go and later
    // frames do not move it.
    unit.x = unit.legX = unit.destX = x;
    unit.y = unit.legY = unit.destY = y;
    unit.heading = unit.targetHeading = heading;
    // Tests call Draw right after Place without a frame between, so the screen position must be
    // brought up to date here. It depends on the zoom, which therefore has to be set before.
    unit.UpdateScreenPos();
    return unit;
}

void BattleFixture::Frame(int milliseconds) {
    battle().BeginUpdate(battle().frameTime + milliseconds);
    battle().UpdateUnits();
}

}  // namespace skarn::client
