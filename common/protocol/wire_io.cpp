/*
 * Writes and reads the text fields of a message and hands out its raw bytes; a failed read is
 * remembered, so every later read fails too.
 */
#include "common/protocol/wire_io.h"

#include <algorithm>

#include "common/text/text.h"

namespace skarn::protocol::wire {

void Writer::TextField(std::string_view text, size_t fieldSize) {
    const std::string_view kept = CText::Cut(text, fieldSize - 1);
    out_.insert(out_.end(), kept.begin(), kept.end());
    // The cut leaves room for at least one zero: "abc" in a 9-byte field is followed by six.
    out_.insert(out_.end(), fieldSize - kept.size(), 0);
}

void Writer::TerminatedText(std::string_view text) {
    out_.insert(out_.end(), text.begin(), text.end());
    out_.push_back(0);
}

const uint8_t* Reader::Take(size_t n) {
    if (failed_ || rest_.size() < n) {
        failed_ = true;
        // kZeros holds two bytes, so callers may ask for at most two.
        return kZeros;
    }
    const uint8_t* bytes = rest_.data();
    rest_ = rest_.subspan(n);
    return bytes;
}

std::string Reader::Text(size_t size) {
    if (failed_ || rest_.size() < size) {
        failed_ = true;
        return {};
    }
    const ByteSpan field = rest_.first(size);
    rest_ = rest_.subspan(size);
    return std::string(field.begin(), std::find(field.begin(), field.end(), 0));
}

}  // namespace skarn::protocol::wire
