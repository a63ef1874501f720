#include "common/protocol/stream_framer.h"

#include "common/protocol/messages.h"

namespace skarn::protocol {

StreamFramer::StreamFramer(Direction receiving, bool loginRecordRule)
    : direction_(receiving), loginRecordRule_(loginRecordRule) {}

namespace {

bool StartsWithLoginRecord(ByteSpan data) {
    return data.size() >= kFixedLength<Login> && data[0] == Trailer(data[kFixedLength<Login> - 1]);
}

}  // namespace

void StreamFramer::Feed(ByteSpan block, const Handler& handler) {
    const bool awaitingLogin = loginRecordRule_ && !loggedIn_;
    buffer_.insert(buffer_.end(), block.begin(), block.end());
    if (awaitingLogin && !StartsWithLoginRecord(buffer_) && StartsWithLoginRecord(block)) {
        // Carried garbage before the login (a stray opcode byte waiting for its message) must not
        // swallow a login record that begins the block.
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(block.size()));
    }
    const ByteSpan data(buffer_);
    size_t position = 0;
    if (awaitingLogin && StartsWithLoginRecord(data)) {
        handler(FramedMessage{data.first(kFixedLength<Login>), true});
        position = kFixedLength<Login>;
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
