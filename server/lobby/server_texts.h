/*
 * Holds each text once, as a row of a macro table that other macros expand: here into
 * declarations, in the source file into definitions and an address list. A new row therefore needs
 * no further edit to be declared, defined and listed. The format placeholders must agree between
 * the two languages in type and order, since the caller passes the same arguments for either;
 * kDiceResult, for one, takes a string and then an int.
 */
#pragma once

// The texts the server makes itself (notices, announcements, command replies), in Japanese and in
// English; [Setting] Language picks one for the whole process.

#include <span>

#include "common/text/text_table.h"

namespace skarn::text {

// name, Japanese, English (UTF-8)
#define SKARN_SERVER_TEXT_TABLE(X)                                                                       \
    X(kServerAnnouncerName, "＜鯖アナウンス＞", "<Server>")                                              \
    X(kEnteredChannelNotice, "%sさんが入室しました(%s)", "%s has joined (%s)")                           \
    X(kLeftChannelNotice, "%sさんが退室しました", "%s has left")                                         \
    X(kDiceResult, "%sがサイコロを振ってみたら %d がでた＼(＾o＾)／", "%s rolled the dice: %d \\(^o^)/") \
    X(kAdministratorMode, "管理者モードに入りました", "Administrator mode on")                           \
    X(kBossModeOn, "ボス艦隊モードON", "Boss fleet mode ON")                                             \
    X(kBossModeOff, "ボス艦隊モードOFF", "Boss fleet mode OFF")                                          \
    X(kChannelLockedReply, "CH%dをロックしました", "CH%d locked")                                        \
    X(kBossWelcome, "Welcome!", "Welcome!")                                                              \
    X(kMutedForNotice, "発言は禁止されています(あと%lld分)", "You are muted for %lld more min.")         \
    X(kMutedNotice, "発言は禁止されています", "You are muted until an operator unmutes you.")

// extern gives these constants external linkage, which a const at namespace scope would not have
// by itself.
#define SKARN_DECLARE_SERVER_TEXT(name, japanese, english) extern const TextLiteral name;
SKARN_SERVER_TEXT_TABLE(SKARN_DECLARE_SERVER_TEXT)
#undef SKARN_DECLARE_SERVER_TEXT

std::span<const TextLiteral* const> AllServerTextLiterals();

}  // namespace skarn::text
