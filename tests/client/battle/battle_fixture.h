#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/battle/battle_canvas.h"
#include "client/battle/battle_state.h"
#include "client/battle/player.h"
#include "client/shell/net_client.h"
#include "common/protocol/messages.h"

namespace skarn::client {

// A network client that keeps every message it would send.
class RecordingNetClient final : public CNetClient {
public:
    std::vector<skarn::protocol::Bytes> sent;

    void Clear() { sent.clear(); }
    // Every sent message of one kind, decoded; a message with another opcode is skipped.
    template <typename Message>
    std::vector<Message> All(uint8_t opcode) const {
        std::vector<Message> found;
        for (const auto& bytes : sent) {
            if (!bytes.empty() && bytes[0] == opcode) {
                if (auto message = skarn::protocol::Decode<Message>(bytes)) {
                    found.push_back(*message);
                }
            }
        }
        return found;
    }
    std::vector<skarn::protocol::Course> Courses() const;
    std::vector<skarn::protocol::Attack> Attacks() const;
    std::vector<skarn::protocol::Effect> Effects() const;
    std::vector<skarn::protocol::CreateUnit> Creates() const;
    // Opcodes in sending order.
    std::string Opcodes() const;

protected:
    void Transmit(const uint8_t* bytes, size_t length) override { sent.emplace_back(bytes, bytes + length); }
};

struct RecordedQuad {
    Rect destination;
    Rect source;
    float depth = 0;
    uint32_t colour = 0;
    bool rotated = false;
    int angle = 0;
    int pivotX = 0;
    int pivotY = 0;
};

class RecordingQuadBatch final : public IQuadBatch {
public:
    std::vector<RecordedQuad> quads;
    int DrawRect(const Rect& destination, float depth, const Rect* sources, uint32_t colour, int) override {
        quads.push_back({destination, sources[0], depth, colour, false, 0, 0, 0});
        return 1;
    }
    int DrawRectRotated(const Rect& destination, float depth, const Rect* sources, uint32_t colour, int angle,
                        int centreX, int centreY, int) override {
        quads.push_back({destination, sources[0], depth, colour, true, angle, centreX, centreY});
        return 1;
    }
};

struct RecordedLabel {
    int cell;  // -1 for digits
    int x;
    int y;
    std::string text;
};

class RecordingLabels final : public IUnitLabels {
public:
    std::vector<std::pair<int, std::string>> added;
    std::vector<int> removed;
    std::vector<RecordedLabel> drawn;
    void AddFleetName(int cell, const std::string& text) override { added.emplace_back(cell, text); }
    void RemoveFleetName(int cell) override { removed.push_back(cell); }
    void DrawFleetName(int cell, int x, int y) override { drawn.push_back({cell, x, y, {}}); }
    void DrawDigits(int x, int y, const std::string& text) override { drawn.push_back({-1, x, y, text}); }
};

struct RecordedShape {
    bool ring;
    int x;
    int y;
    float inner;
    float outer;  // the radius of a filled circle
    uint32_t colour;
};

class RecordingShapes final : public IShapePainter {
public:
    std::vector<RecordedShape> shapes;
    void FillCircle(int x, int y, int radius, uint32_t colour) override {
        shapes.push_back({false, x, y, 0, static_cast<float>(radius), colour});
    }
    void Ring(int x, int y, float inner, float outer, uint32_t colour) override {
        shapes.push_back({true, x, y, inner, outer, colour});
    }
};

class RecordingSounds final : public IEffectSounds {
public:
    std::vector<EffectSound> played;
    void Play(EffectSound sound) override { played.push_back(sound); }
};

// Weapon-table defaults of the channel dialog: beam 18 EN, railgun 120, missile 20, bomb 14, ECM 220
// EN, supply 16.
inline constexpr std::array<int, 8> kDefaultWeaponTable = {18, 120, 20, 14, 220, 16, 0, 0};

// A battle with the local player at index 0 (team 0) and recorders for everything it sends and
// draws. The frame clock starts at 10000 ms.
class BattleFixture : public ::testing::Test {
protected:
    void SetUp() override { StartBattle(skarn::protocol::weapon::kBeam, skarn::protocol::weapon::kRailgun); }
    void TearDown() override;

    void StartBattle(int weapon1, int weapon2, const std::string& localTeamName = "Blue", int localIndex = 0);
    BattleState& battle() { return Battle(); }
    CPlayer& Player(int index) { return *battle().Participant(index); }
    CPlayerMe& Me() { return *battle().me; }
    // Enters a participant with the given SPD.
    CPlayer& Enter(int index, int spd = 50);
    // Spawns a unit and puts it at (x, y) with the given heading, standing still.
    CUnit& Place(int participant, int slot, int x, int y, int heading = 0, int value = 100);
    // Advances the frame clock and runs one update of every participant and the bases.
    void Frame(int milliseconds = 16);
    void Now(uint32_t milliseconds) { battle().frameTime = milliseconds; }

    RecordingNetClient net;
    RecordingQuadBatch units;
    RecordingQuadBatch minimap;
    RecordingQuadBatch sight;
    RecordingLabels labels;
    RecordingShapes shapes;
    RecordingSounds sounds;
};

}  // namespace skarn::client
