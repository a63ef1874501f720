/*
 * Declares the texts that the programs show and the class that serves each of them in either
 * language and either encoding. One macro list feeds everything: it is expanded here into
 * declarations, and in the source file into the definitions and the array behind AllTextLiterals.
 * A caller names an entry and reads it as UTF-8 or as CP932 bytes; without an explicit language,
 * the entry looks up the process-wide one at that moment. The UTF-8 side is available at once,
 * while the CP932 side is built by the first call that needs it and then kept.
 */
#pragma once

// The one place where the programs' texts become Shift-JIS: each entry is written here in UTF-8, in
// Japanese and in English, and both are converted to CP932 once, on first use. The process-wide
// language picks which one a text gives. Add new texts to the list below; the server's own texts
// have their own list beside the server.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace skarn::text {

// Two values, matched by the two-element arrays in TextLiteral. A third language would need wider
// arrays, another case in Index, a longer conversion loop in Cp932 and one more column in the
// table.
enum class Language { kJapanese, kEnglish };

// Japanese until set; read by every thread, set once at start (tests switch it between cases).
void SetLanguage(Language language);
// May be called from any thread, since the value behind it is atomic. Two calls can give different
// answers if SetLanguage runs between them, so code that needs several texts in one language
// should take the language once and pass it on.
Language CurrentLanguage();
inline bool IsEnglish() {
    return CurrentLanguage() == Language::kEnglish;
}

// One text in both languages. The object holds pointers to its UTF-8 forms and, after the first
// request, its own CP932 copies, so a reader gets references into the object and not new strings.
// The constructor is not constexpr, and the entries are globals of one source file; their order of
// construction against globals of other source files is not fixed, so an initializer of such a
// global must not read them.
class TextLiteral {
public:
    // Keeps the pointers without copying, so both strings must outlive the object; string
    // literals, as the table passes them, do. Nothing is converted here, which keeps the start of
    // the program free of work for texts that are never shown.
    TextLiteral(const char* japanese, const char* english) : utf8_{japanese, english} {}
    // A std::once_flag cannot be copied or moved, and callers hold pointers into the object, so an
    // entry has to stay the one object at its address.
    TextLiteral(const TextLiteral&) = delete;
    TextLiteral& operator=(const TextLiteral&) = delete;

    // Never triggers the conversion. The length is measured from the zero-terminated literal on
    // each call, and the view points at the literal itself.
    std::string_view Utf8(Language language) const { return utf8_[Index(language)]; }
    // The language is read at the call. A view taken before a switch keeps showing the earlier
    // language until the caller asks again, which matters for text that a caller stores.
    std::string_view Utf8() const { return Utf8(CurrentLanguage()); }
    // The CP932 bytes, converted on first use.
    const std::string& Cp932(Language language) const;
    // Picks between the two strings kept in the object, so the reference stays valid after
    // SetLanguage; it then still refers to the text of the language that was current at the call.
    const std::string& Cp932() const { return Cp932(CurrentLanguage()); }
    // Gives CP932 bytes, as needed for printf-style arguments and formats. The pointer lasts as
    // long as the entry, because the strings are written once and not touched afterwards.
    const char* c_str() const { return Cp932().c_str(); }
    // Implicit, so an entry can be passed wherever a string_view is taken, and what arrives is
    // CP932. Code that needs UTF-8 has to call Utf8 by name. The conversion does not apply to
    // variadic arguments, so there c_str must be written out.
    operator std::string_view() const { return Cp932(); }

private:
    // The order must match the constructor's arguments: Japanese at 0, English at 1. Any value
    // other than kEnglish falls back to Japanese.
    static size_t Index(Language language) { return language == Language::kEnglish ? 1 : 0; }

    // Japanese first, then English; not owned.
    const char* utf8_[2];
    // Mutable, like the strings it guards, because Cp932 is const and the entries are const
    // objects, yet the first call has to fill them in.
    mutable std::once_flag converted_;
    // Written only inside the call_once on converted_ and read only after it, in the same order as
    // utf8_. Reading them on any other path could meet a half-written string.
    mutable std::string cp932_[2];
};

// name, Japanese, English (UTF-8). Names of faces and the HUD's character set are the same in both.
#define SKARN_TEXT_TABLE(X)                                                                                \
    /* title */                                                                                            \
    X(kServerSelection, "サーバー選択", "Server")                                                          \
    X(kYourName, "あなたの名前", "Your name")                                                              \
    X(kConnect, "接続", "Connect")                                                                         \
    X(kCancel, "やめる", "Cancel")                                                                         \
    X(kConnectionFailed, "なんか接続失敗", "Could not connect to the server.")                             \
    X(kServerCrowded, "もうずっと人多杉", "The server is full.")                                           \
    X(kVersionDiffers, "バージョンが違うみたいです\n最新版を落としてください",                             \
      "The server runs another version.\nPlease get the latest version.")                                  \
    X(kDomainNotFound, "ドメインが見つかりません", "Server address not found.")                            \
    X(kDisconnectedFromServer, "サーバーから切断されました", "The connection to the server was lost.")     \
    X(kDisconnectedCaption, "切断", "Disconnected")                                                        \
    /* lobby */                                                                                            \
    X(kBackToTitle, "タイトルへ戻る", "Back to title")                                                     \
    X(kSaveChatLog, "チャットログ保存", "Save chat log")                                                   \
    X(kChatLogSaved, "ログを%sに保存しました\n", "Chat log saved to %s\n")                                 \
    X(kLobbyCountFormat, "ロビー人数 : %d人", "In lobby : %d")                                             \
    X(kLobbyCountZero, "ロビー人数 : 0人", "In lobby : 0")                                                 \
    X(kCreate, "作成", "Create")                                                                           \
    X(kDelete, "削除", "Delete")                                                                           \
    X(kEnter, "入室", "Join")                                                                              \
    X(kLeave, "退室", "Leave")                                                                             \
    X(kToEverybody, "全員へ", "To everyone")                                                               \
    X(kConfirmDeleteSuffix, "\nを本当に削除していいですか？", "\nDelete this channel?")                    \
    /* channel creation and entry dialogs */                                                               \
    X(kCreateChannelCaption, "CH作成", "Create channel")                                                   \
    X(kDeleteChannelCaption, "CH削除", "Delete channel")                                                   \
    X(kChannelNameLabel, "CH名", "Name")                                                                   \
    X(kTeamA, "チームA", "Team A")                                                                         \
    X(kTeamB, "チームB", "Team B")                                                                         \
    X(kTeamC, "チームC", "Team C")                                                                         \
    X(kTeamD, "チームD", "Team D")                                                                         \
    X(kEntryPasswordLabel, "入室用PASS", "Password")                                                       \
    X(kEnterPasswordLabel, "入室PASS", "Password")                                                         \
    X(kMaxEnLabel, "最大EN", "Max EN")                                                                     \
    X(kOptions, "オプション", "Options")                                                                   \
    X(kHasBases, "要塞有り", "Bases")                                                                      \
    X(kBeamEnSetting, "ビーム(EN)", "Beam(EN)")                                                            \
    X(kRailgunAmmoSetting, "レールガン(弾)", "Railgun(ammo)")                                              \
    X(kMissileAmmoSetting, "ミサイル(弾)", "Missile(ammo)")                                                \
    X(kBombAmmoSetting, "ボム(弾)", "Bomb(ammo)")                                                          \
    X(kSupplyAmmoSetting, "補給装置(弾)", "Supply(ammo)")                                                  \
    X(kNameChannel, "CHに名前をつけてください", "Please give the channel a name.")                         \
    X(kChannelNameTooLong, "CH名は18バイト以下にしてください", "The channel name takes at most 18 bytes.") \
    X(kTeamNameTooLong, "チーム名は18バイト以下にしてください", "A team name takes at most 18 bytes.")     \
    X(kPasswordTooLong, "PASSは半角8文字以下にしてください", "The password takes at most 8 characters.")   \
    X(kAtLeastTwoTeams, "最低2つのチームを作ってください", "Please make at least two teams.")              \
    X(kMaxEnOutOfRange, "最大EM設定数値は0～999の範囲にしてください", "Max EN must be from 0 to 999.")     \
    X(kAmmoOutOfRange, "弾設定数値は0～255の範囲にしてください", "Ammo must be from 0 to 255.")            \
    X(kChooseTwoWeapons, "搭載兵器を二種類選択してください", "Please choose two weapons.")                 \
    /* battle */                                                                                           \
    X(kBeam, "ビーム", "Beam")                                                                             \
    X(kRailgun, "レールガン", "Railgun")                                                                   \
    X(kMissile, "ミサイル", "Missile")                                                                     \
    X(kBomb, "ボム", "Bomb")                                                                               \
    X(kSupplyDevice, "補給装置", "Supply")                                                                 \
    X(kFleetSuffix, "艦隊", " fleet")                                                                      \
    X(kDivisionPrompt, "艦数入力してEnter", "Ships, then Enter")                                           \
    X(kChatToTeamFormat, "%s(→%s) : %s", "%s(→%s) : %s")                                                   \
    X(kInfinity, "∞", "∞")                                                                                 \
    X(kDigitsFontCharacters, "():/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ∞",                                  \
      "():/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ∞")                                                         \
    /* replays */                                                                                          \
    X(kReplayCaption, "リプレイ", "Replay")                                                                \
    X(kReplayListCaption, "リプレイ一覧", "Replays")                                                       \
    X(kReplayPlay, "再生", "Play")                                                                         \
    X(kReplayEnded, "再生終了", "Replay ended")                                                            \
    X(kReplayNoFiles, "リプレイはありません", "No replays yet")                                            \
    X(kReplayUnreadable, "ファイルを読めません。", "The file cannot be read.")                             \
    X(kReplayNotReplay, "リプレイファイルではありません。", "This is not a replay file.")                  \
    X(kReplayWrongVersion, "形式バージョン%dのリプレイです。このクライアントは%dを再生します。",           \
      "This replay has format version %d; this client plays version %d.")                                  \
    X(kReplayTruncated, "ファイルが途中で切れています。%sまで再生します。",                                \
      "The file is cut short; it plays up to %s.")                                                         \
    X(kReplayOutOfOrder, "記録の時刻順が乱れています。%sまで再生します。",                                 \
      "Its records are out of time order; it plays up to %s.")                                             \
    X(kReplayBadRecord, "壊れた記録があります。%sまで再生します。",                                        \
      "A record is damaged; it plays up to %s.")                                                           \
    /* message boxes */                                                                                    \
    X(kYesButton, "はい(Y)", "Yes")                                                                        \
    X(kNoButton, "いいえ(N)", "No")                                                                        \
    /* engine: what failed on this platform, with the system's own explanation */                          \
    X(kVideoStartFailed, "画面の初期化に失敗しました\n%s", "Could not start the video system.\n%s")        \
    X(kWindowCreationFailed, "ウィンドウの生成に失敗しました\n%s", "Could not create the window.\n%s")     \
    X(kOpenGlContextFailed, "OpenGL 3.3 のコンテキストを作成できませんでした\n%s",                         \
      "Could not create an OpenGL 3.3 context.\n%s")                                                       \
    X(kAudioDeviceFailed, "音声デバイスを開けません。音なしで続けます: %s",                                \
      "Could not open the audio device; the game runs without sound: %s")                                  \
    X(kDataFileMissing, "データファイルが読めません: %s (%s)", "Could not read the data file %s (%s)")     \
    X(kFixedGothicFace, "ＭＳ ゴシック", "ＭＳ ゴシック")                                                  \
    X(kProportionalGothicFace, "ＭＳ Ｐゴシック", "ＭＳ Ｐゴシック")

// The extern matters: a const object at namespace scope is otherwise private to each source file.
// With it, the definition in the source file becomes the one object that everyone shares, along
// with its single conversion.
#define SKARN_DECLARE_TEXT(name, japanese, english) extern const TextLiteral name;
// A new line in the list is thereby declared here, defined in the source file and included in
// AllTextLiterals without further edits. Where an entry is a format, both languages need the same
// conversions in the same order, because the caller passes its arguments without looking at the
// language: kReplayWrongVersion, for example, takes two %d in each.
SKARN_TEXT_TABLE(SKARN_DECLARE_TEXT)
#undef SKARN_DECLARE_TEXT

// Every entry of the table, for checking that each one converts.
std::span<const TextLiteral* const> AllTextLiterals();

}  // namespace skarn::text
