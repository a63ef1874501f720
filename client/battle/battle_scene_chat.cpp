/*
 * Turns a chat message into what the battle shows: its text with sender and addressee, the pieces
 * it is cut into, and its colour. The functions share no mutable state, and lengths count bytes,
 * not characters.
 */
#include "client/battle/battle_scene_chat.h"

#include <algorithm>

#include "common/text/text.h"
#include "common/text/text_table.h"

namespace skarn::client {

namespace battle_scene {

namespace {

constexpr char kPlainSeparator[] = " : ";
constexpr uint32_t kFallbackColour = 0xffffffff;

// Appends the format's text with each "%s" replaced by the next argument, taken as it stands.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> arguments) {
    std::string out;
    auto argument = arguments.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Only the format is scanned, so a "%s" typed by a player stays literal. Once the
        // arguments run out, further "%s" are copied too.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
            argument != arguments.end()) {
            out.append(*argument++);
            ++i;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

}  // namespace

std::string FormatChatLine(std::string_view senderName, std::string_view text, int target, int senderTeam,
                           const std::array<std::string, battle::kTeams>& teamNames) {
    // The range test also keeps teamNames[target] in bounds; codes 4 and 5 take the plain form.
    if (target >= 0 && target < battle::kTeams && target != senderTeam) {
        return Fill(skarn::text::kChatToTeamFormat.Cp932(), {senderName, teamNames[target], text});
    }
    std::string line(senderName);
    line.append(kPlainSeparator);
    line.append(text);
    return line;
}

std::vector<std::string> SplitChatLine(std::string_view line) {
    // A line of 38 single-byte characters allows 38 / 38 + 1 = 2 pieces, but the first takes it
    // all and the loop stops at the line's end. 200 bytes would give 6, capped at 4.
    const int pieceCount = std::min(static_cast<int>(line.size() / kChatPieceBytes) + 1, kMaxChatPieces);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (int piece = 0; piece < pieceCount && start < line.size(); ++piece) {
        // Walk whole characters from the piece's start, so a trail byte is never taken for a lead byte.
        size_t end = start;
        while (end < line.size() && end - start < kChatPieceBytes) {
            // Advancing by at least one byte keeps the loop finite even if the length comes back
            // as zero.
            end += std::max<size_t>(CText::CharLength(line, end), 1);
        }
        end = std::min(end, line.size());
        pieces.emplace_back(line.substr(start, end - start));
        start = end;
    }
    return pieces;
}

uint32_t ChatColour(int target, int senderTeam) {
    // Target 1 from team 2 gives colour 2, while target 4 gives colour 4; a code outside the table
    // falls back to white.
    const int colour = target >= kChatToEverybody ? target : senderTeam;
    return colour >= 0 && colour < static_cast<int>(kChatColours.size()) ? kChatColours[colour]
                                                                         : kFallbackColour;
}

}  // namespace battle_scene

}  // namespace skarn::client
