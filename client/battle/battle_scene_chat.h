#pragma once

// How the battle shows a chat line: the "to a team" form, the colour, and the cut into the short
// pieces the chat log's cells hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/battle/battle_constants.h"

namespace skarn::client {

namespace battle_scene {

// A piece holds this many bytes, one more when a double-byte character would straddle the cut.
inline constexpr size_t kChatPieceBytes = 38;
inline constexpr int kMaxChatPieces = 4;
// Addressee codes above the teams: everybody, and the server's own messages.
inline constexpr int kChatToEverybody = 4;
inline constexpr int kChatFromServer = 5;
// Texts that begin with this byte are never shown.
inline constexpr char kHiddenChatMark = '@';

// Team colours 0..3, then everybody and the server.
inline constexpr std::array<uint32_t, 6> kChatColours = {0xff8cb4ff, 0xffffbd18, 0xff63bd31,
                                                         0xffe794a5, 0xffffffff, 0xff00ffff};

// "%s(→%s) : %s" when the line went to a team other than the sender's, else "%s : %s".
std::string FormatChatLine(std::string_view senderName, std::string_view text, int target, int senderTeam,
                           const std::array<std::string, battle::kTeams>& teamNames);
// length / 38 + 1 pieces, at most four, of 38 bytes each (39 where a double-byte character would be
// cut); the rest of the line is dropped. Empty pieces are left out.
std::vector<std::string> SplitChatLine(std::string_view line);
// The colour of the target code for codes 4 and 5, else of the sender's team.
uint32_t ChatColour(int target, int senderTeam);

}  // namespace battle_scene

}  // namespace skarn::client
