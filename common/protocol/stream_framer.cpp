#include "common/protocol/stream_framer.h"

namespace skarn::protocol {

StreamFramer::StreamFramer(Direction receiving, bool loginRecordRule)
    : direction_(receiving), loginRecordRule_(loginRecordRule) {}

void StreamFramer::Feed(ByteSpan block, const Handler& handler) {
    buffer_.insert(buffer_.end(), block.begin(), block.end());
    const ByteSpan data(buffer_);
    size_t position = 0;
    if (loginRecordRule_ && !loggedIn_ && data.size() >= length::kLogin &&
        data[0] == Trailer(data[length::kLogin - 1])) {
        handler(FramedMessage{data.first(length::kLogin), true});
        position = length::kLogin;
    }
    // Whatever stays unscanned is an unfinished message no longer than the receive size, so the
    // carried bytes never reach CarryCap() + 1.
    while (position < data.size()) {
        const ByteSpan rest = data.subspan(position);
        const std::optional<size_t> length = MessageLength(direction_, rest);
        if (!length) {
            break;
        }
        if (*length > ReceiveSize(direction_)) {
            ++position;
            continue;
        }
        if (*length > rest.size()) {
            break;
        }
        if (rest[*length - 1] == Trailer(rest[0])) {
            handler(FramedMessage{rest.first(*length), false});
            position += *length;
        } else {
            ++position;
        }
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position));
}

void StreamFramer::Reset() {
    buffer_.clear();
    loggedIn_ = false;
}

}  // namespace skarn::protocol
