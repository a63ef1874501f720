/*
 * Plays one automated client of the server as a state machine driven by the caller's millisecond
 * clock. OnReadable passes received messages to the On handlers, which move the state from the
 * first keep-alive through the login and the lobby into a channel. Tick does what depends on time:
 * reconnecting, entering, dropping out and giving orders. world_ follows the channel's members and
 * units and is reset on every entry. A handler that wants to disconnect sets closeRequested_, and
 * the next Tick closes the link, outside the receive call.
 */
#include "tools/bot/bot.h"

#include <algorithm>

#include "common/protocol/dispatch.h"

namespace skarn::bot {
namespace {

// A refused or lost connection tries again after this long.
constexpr uint32_t kRetryMilliseconds = 1000;
// An entry that got no answer (team still full, channel not there yet) is sent again after this long.
constexpr uint32_t kEnterRetryMilliseconds = 1000;
// A connection whose login is not answered within this long is dropped and made again.
constexpr uint32_t kLoginStallMilliseconds = 5000;
// A churner stays away this long, and stays this long before it drops again.
constexpr uint32_t kChurnAwayMinimum = 200;
// The random part is taken modulo the spread, so the time away is 200 to 799 ms.
constexpr uint32_t kChurnAwaySpread = 600;
constexpr uint32_t kChurnStayMinimum = 2000;
// Together with the minimum this gives a stay of 2000 to 5999 ms.
constexpr uint32_t kChurnStaySpread = 4000;

constexpr uint16_t kChannelMaxEn = 500;
constexpr protocol::WeaponSettings kChannelWeaponSettings{18, 10, 20, 5, 30, 10, 0, 0};

// The channel a bot creates when it finds its index free: four playing teams and fortresses.
protocol::CreateChannel ChannelFor(int index) {
    protocol::CreateChannel create;
    create.channel = static_cast<uint8_t>(index);
    create.name = "Bots CH" + std::to_string(index + 1);
    create.teams = {"Red", "Blue", "Green", "Gold"};
    create.maxEn = kChannelMaxEn;
    create.weaponSettings = kChannelWeaponSettings;
    create.options = protocol::kChannelHasBases;
    return create;
}

}  // namespace

Bot::Bot(BotPlan plan, std::string host, uint16_t port)
    : plan_(std::move(plan)), host_(std::move(host)), port_(port), random_(plan_.seed) {}

// Appends the samples and clears them here, so each one is handed over once.
void Bot::TakeLatencies(std::vector<uint32_t>& into) {
    into.insert(into.end(), stats_.latenciesMicroseconds.begin(), stats_.latenciesMicroseconds.end());
    stats_.latenciesMicroseconds.clear();
}

int Bot::PresentParticipants() const {
    int present = 0;
    for (int index = 0; index < protocol::kParticipants; ++index) {
        present += world_.Find(index)->present ? 1 : 0;
    }
    return present;
}

// Absent participants do not count, so with nobody present the answer is true.
bool Bot::SawEndFromAll() const {
    for (int index = 0; index < protocol::kParticipants; ++index) {
        if (world_.Find(index)->present && !endSeenFrom_[index]) {
            return false;
        }
    }
    return true;
}

void Bot::Shut() {
    link_.Close();
    // Tick does not reconnect an offline bot while the time is kNever.
    reconnectAt_ = kNever;
}

void Bot::GoOffline(uint32_t now, uint32_t delay) {
    link_.Close();
    state_ = State::kOffline;
    reconnectAt_ = now + delay;
    // Answers to courses sent on the old connection can no longer come, and keeping their times
    // would spoil the pairing on the next one.
    coursesInFlight_.clear();
    closeRequested_ = false;
}

void Bot::OnReadable(uint32_t now) {
    const bool open =
        link_.Receive([&](const protocol::FramedMessage& message) { Handle(message.bytes, now); });
    if (!open && state_ != State::kOffline) {
        ++stats_.lostConnections;
        GoOffline(now, kRetryMilliseconds);
    }
}

void Bot::Tick(uint32_t now, const BotControl& control) {
    if (closeRequested_) {
        GoOffline(now, kRetryMilliseconds);
    }
    switch (state_) {
        case State::kOffline:
            // The signed difference survives the wrap of the 32-bit clock: with now at 5 and
            // reconnectAt_ at 4294967290 it is 11, so the retry is due. The two times must lie
            // less than 2^31 ms apart.
            if (reconnectAt_ != kNever && static_cast<int32_t>(now - reconnectAt_) >= 0) {
                if (link_.Connect(host_, port_)) {
                    state_ = State::kAwaitKeepAlive;
                    connectedAt_ = now;
                } else {
                    reconnectAt_ = now + kRetryMilliseconds;
                }
            }
            return;
        case State::kLobby:
            // Until the channel list is complete, a channel that exists could look free and be
            // created again.
            if (lobbyKnown_ && static_cast<int32_t>(now - enterAt_) >= 0) {
                TryEnter(now);
            }
            return;
        case State::kChannel:
            break;
        default:
            // connectedAt_ is not renewed when the login is sent, so the 5000 ms cover the wait
            // for the first keep-alive and the wait for the login's answer together.
            if (now - connectedAt_ >= kLoginStallMilliseconds) {
                ++stats_.stalledLogins;
                GoOffline(now, kRetryMilliseconds);
            }
            return;
    }
    if (plan_.churner && control.churning && static_cast<int32_t>(now - churnAt_) >= 0) {
        ++stats_.churnDrops;
        GoOffline(now, kChurnAwayMinimum + random_() % kChurnAwaySpread);
        // GoOffline has just set reconnectAt_, so the stay is counted from the planned return.
        // Away for 500 ms and staying 3000, the bot drops again 3500 ms from now at the earliest.
        churnAt_ = reconnectAt_ + kChurnStayMinimum + random_() % kChurnStaySpread;
        return;
    }
    // While churning is off the drop time keeps moving ahead, so switching it on does not make all
    // churners drop at once.
    if (!control.churning) {
        churnAt_ = now + kChurnStayMinimum + random_() % kChurnStaySpread;
    }
    // This stands before the playing check so that the marker goes out even when orders have
    // stopped. It is sent once per stay in a channel.
    if (control.finishing && !endSent_) {
        Send(protocol::Chat{protocol::kChatToEverybody, kEndMarker});
        endSent_ = true;
    }
    if (!control.playing) {
        // Keeping the due time at the present means no backlog of orders builds up while the bot
        // is idle.
        nextActionAt_ = now;
        return;
    }
    if (static_cast<int32_t>(now - nextActionAt_) >= 0) {
        const uint64_t before = stats_.messagesSent;
        Act(now);
        // An order of several messages waits as long as that many single ones, which keeps the rate.
        const uint32_t messages = static_cast<uint32_t>(std::max<uint64_t>(1, stats_.messagesSent - before));
        // At 4 messages per second an order of 2 messages gives 500 ms, and the next order falls
        // due 400 to 600 ms after this one was due. The lower bound of 1 avoids a division by
        // zero.
        const uint32_t interval =
            messages * 1000 / static_cast<uint32_t>(std::max(1, plan_.messagesPerSecond));
        // Up to a fifth early or late, so that the bots do not march in step.
        nextActionAt_ += interval * 4 / 5 + random_() % (interval * 2 / 5 + 1);
        // Counting from the previous due time makes up for late ticks. More than one interval
        // behind, the bot drops the backlog instead of sending a burst.
        if (static_cast<int32_t>(now - nextActionAt_) > static_cast<int32_t>(interval)) {
            nextActionAt_ = now;
        }
    }
}

void Bot::TryEnter(uint32_t now) {
    // The entry follows at once, without waiting for the creation to be confirmed. channelExists_
    // changes only when the server announces it, so a retry before then sends the creation again.
    if (!channelExists_[plan_.channel]) {
        Send(ChannelFor(plan_.channel));
    }
    // The plan's values come from the options, which keep them within the entry's ranges.
    Send(protocol::EnterChannel{.channel = static_cast<uint8_t>(plan_.channel),
                                .team = static_cast<uint8_t>(plan_.team),
                                .atk = static_cast<uint8_t>(plan_.atk),
                                .def = static_cast<uint8_t>(plan_.def),
                                .spd = static_cast<uint8_t>(plan_.spd),
                                .weapon1 = static_cast<uint8_t>(plan_.weapon1),
                                .weapon2 = static_cast<uint8_t>(plan_.weapon2),
                                .password = ""});
    enterAt_ = now + kEnterRetryMilliseconds;
}

void Bot::Handle(protocol::ByteSpan message, uint32_t now) {
    ++stats_.messagesReceived;
    protocol::Dispatch(protocol::Direction::kToClient, message, *this, now);
}

void Bot::On(const protocol::KeepAlive&, uint32_t) {
    // The first keep-alive on a new connection is the cue to log in; in the later states it is
    // simply answered.
    if (state_ == State::kAwaitKeepAlive) {
        Send(protocol::Login{plan_.name, protocol::kProgramVersion});
        state_ = State::kAwaitLoginResult;
    } else {
        Send(protocol::KeepAlive{});
    }
}

void Bot::On(const protocol::LoginResult& result, uint32_t now) {
    if (state_ != State::kAwaitLoginResult) {
        return;
    }
    if (result.result == protocol::login_result::kAccepted) {
        ++stats_.logins;
        state_ = State::kLobby;
        // What was known from an earlier login is forgotten, and entering waits until LobbyCounts
        // arrives.
        lobbyKnown_ = false;
        channelExists_ = {};
        enterAt_ = now;
    } else {
        ++stats_.refusedLogins;
        closeRequested_ = true;
    }
}

void Bot::On(const protocol::ChannelInfo& info, uint32_t) {
    if (state_ == State::kLobby) {
        channelExists_[info.channel] = true;
    }
}

void Bot::On(const protocol::ChannelDeleted& deleted, uint32_t) {
    if (state_ == State::kLobby) {
        channelExists_[deleted.channel] = false;
    }
}

void Bot::On(const protocol::LobbyCounts&, uint32_t) {
    // The login's introductions are complete: the channel list is known.
    if (state_ == State::kLobby) {
        lobbyKnown_ = true;
    }
}

void Bot::On(const protocol::EnterAccepted& accepted, uint32_t now) {
    if (state_ != State::kLobby) {
        return;
    }
    // The bot may have been in a channel before, so units, end markers and pending send times
    // start afresh under the participant index just given.
    state_ = State::kChannel;
    world_.Reset(accepted.participant);
    endSeenFrom_ = {};
    endSent_ = false;
    coursesInFlight_.clear();
    nextActionAt_ = now;
}

void Bot::On(const protocol::MemberInfo& member, uint32_t now) {
    if (state_ != State::kChannel || !protocol::IsParticipantIndex(member.index)) {
        return;
    }
    world_.OnMemberInfo(member);
    // Newcomers learn the units that already exist, as the game client tells them.
    if (member.index != world_.LocalIndex()) {
        SendSnapshot(member.index, now);
    }
}

void Bot::On(const protocol::MemberLeft& left, uint32_t) {
    if (state_ != State::kChannel) {
        return;
    }
    // When the bot itself is out, it stays connected and goes back to the lobby, where it tries to
    // enter again after the next LobbyCounts.
    if (left.index == world_.LocalIndex()) {
        state_ = State::kLobby;
        lobbyKnown_ = false;
    } else if (protocol::IsParticipantIndex(left.index)) {
        world_.OnMemberLeft(left.index);
        // A newcomer may get the same index, and the marker of the one who left must not count for
        // them.
        endSeenFrom_[left.index] = false;
    }
}

void Bot::On(const protocol::UnitCreated& created, uint32_t now) {
    if (state_ == State::kChannel) {
        world_.OnUnitCreated(created.owner, created.unit, created.count, now);
    }
}

void Bot::On(const protocol::UnitCount& count, uint32_t) {
    if (state_ == State::kChannel) {
        world_.OnUnitCount(count.owner, count.unit, count.count);
    }
}

void Bot::On(const protocol::Course& course, uint32_t now) {
    if (state_ != State::kChannel) {
        return;
    }
    world_.OnCourse(course, now);
    // Courses that stand still come from the server (flagships, bases), not from orders.
    if (course.speedFactor == 0 || course.owner >= protocol::kParticipants) {
        return;
    }
    ++stats_.coursesReceivedFrom[course.owner];
    // The server's copy of the bot's own course is matched with the oldest send time, which holds
    // as long as courses come back in the order they were sent. The steady clock is read here
    // because now has only millisecond steps.
    if (course.owner == world_.LocalIndex() && !coursesInFlight_.empty()) {
        const auto sent = coursesInFlight_.front();
        coursesInFlight_.pop_front();
        stats_.latenciesMicroseconds.push_back(static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - sent)
                .count()));
    }
}

void Bot::On(const protocol::UnitSnapshot& snapshot, uint32_t now) {
    // Records are checked before world_ sees them, and a snapshot that fails the check is ignored
    // whole.
    if (state_ == State::kChannel && protocol::RecordsInRange(snapshot)) {
        world_.OnSnapshot(snapshot, now);
    }
}

void Bot::On(const protocol::ChatLine& line, uint32_t) {
    // Server messages are left out, so only a participant's own chat line can count as the end
    // marker.
    if (state_ == State::kChannel && line.kind != protocol::kChatLineServerMessage &&
        line.text == kEndMarker && protocol::IsParticipantIndex(line.sender)) {
        endSeenFrom_[line.sender] = true;
    }
}

void Bot::On(const protocol::SupplyGrant&, uint32_t) {
    if (state_ == State::kChannel) {
        ++stats_.supplyGrants;
    }
}

void Bot::SendSnapshot(int addressee, uint32_t now) {
    protocol::UnitSnapshot snapshot;
    snapshot.participant = static_cast<uint8_t>(addressee);
    const BotWorld::Participant& me = world_.Local();
    for (int slot = 0; slot < protocol::kUnitsPerParticipant; ++slot) {
        const BotWorld::Unit& unit = me.units[slot];
        if (!unit.exists) {
            continue;
        }
        // Each unit is sent at its estimated position for this moment, not where its last course
        // began. A bot without units still sends an empty snapshot.
        const BotWorld::Position at = BotWorld::Estimate(unit, plan_.spd, now);
        snapshot.records.push_back(
            {static_cast<uint8_t>(slot), static_cast<uint16_t>(unit.count), static_cast<uint16_t>(at.x),
             static_cast<uint16_t>(at.y), static_cast<uint16_t>(unit.heading),
             static_cast<uint16_t>(unit.destinationX), static_cast<uint16_t>(unit.destinationY),
             static_cast<int8_t>(unit.speedFactor)});
    }
    Send(snapshot);
}

}  // namespace skarn::bot
