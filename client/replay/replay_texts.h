#pragma once

// The replay's texts in both languages: Japanese from the text table, English here.

#include <string>

#include "client/replay/replay_format.h"
#include "common/text/text_table.h"

namespace replay {

struct TwoLanguageText {
    const char* english;
    const skarn::text::TextLiteral& japanese;
    const char* In(bool inEnglish) const { return inEnglish ? english : japanese.c_str(); }
};

inline const TwoLanguageText kCaptionText{"Replay", skarn::text::kReplayCaption};
inline const TwoLanguageText kListCaptionText{"Replays", skarn::text::kReplayListCaption};
inline const TwoLanguageText kPlayText{"Play", skarn::text::kReplayPlay};
inline const TwoLanguageText kEndedText{"Replay ended", skarn::text::kReplayEnded};
inline const TwoLanguageText kNoFilesText{"No replays yet", skarn::text::kReplayNoFiles};

// "m:ss" of milliseconds.
std::string ClockText(uint32_t milliseconds);
// What is wrong with a file, in the chosen language (CP932); empty when nothing is.
std::string FaultText(const ParsedReplay& replay, bool english);

}  // namespace replay
