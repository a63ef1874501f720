#include "common/protocol/wire_io.h"

#include <algorithm>

#include "common/text/text.h"

namespace skarn::protocol::wire {

void Writer::TextField(std::string_view text, size_t fieldSize) {
    const std::string_view kept = CText::Cut(text, fieldSize - 1);
    out_.insert(out_.end(), kept.begin(), kept.end());
    out_.insert(out_.end(), fieldSize - kept.size(), 0);
}

void Writer::TerminatedText(std::string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
    out_.push_back(0);
}

std::string Reader::Text(size_t offset, size_t size) const {
    const auto field = message_.subspan(offset, size);
    const auto end = std::find(field.begin(), field.end(), 0);
    return std::string(field.begin(), end);
}

}  // namespace skarn::protocol::wire
