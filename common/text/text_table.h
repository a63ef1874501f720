#pragma once

// The one place where the programs' Japanese texts become Shift-JIS: each entry is written here in
// UTF-8 and converted to CP932 once, on first use. Add new texts to the list below.

#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace skarn::text {

class TextLiteral {
public:
    explicit TextLiteral(const char* utf8) : utf8_(utf8) {}
    TextLiteral(const TextLiteral&) = delete;
    TextLiteral& operator=(const TextLiteral&) = delete;

    std::string_view Utf8() const { return utf8_; }
    // The CP932 bytes, converted on first use.
    const std::string& Cp932() const;
    const char* c_str() const { return Cp932().c_str(); }
    operator std::string_view() const { return Cp932(); }

private:
    const char* utf8_;
    mutable std::once_flag converted_;
    mutable std::string cp932_;
};

// name, UTF-8 text
#define SKARN_TEXT_TABLE(X)                                                                   \
    /* server: announcements, notices and command replies */                                  \
    X(kServerAnnouncerName, "＜鯖アナウンス＞")                                               \
    X(kEnteredChannelNotice, "%sさんが入室しました(%s)")                                      \
    X(kLeftChannelNotice, "%sさんが退室しました")                                             \
    X(kDiceResult, "%sがサイコロを振ってみたら %d がでた＼(＾o＾)／")                         \
    X(kAdministratorMode, "管理者モードに入りました")                                         \
    X(kBossModeOn, "ボス艦隊モードON")                                                        \
    X(kBossModeOff, "ボス艦隊モードOFF")                                                      \
    X(kChannelLockedReply, "CH%dをロックしました")                                            \
    /* client: title */                                                                       \
    X(kServerSelection, "サーバー選択")                                                       \
    X(kYourName, "あなたの名前")                                                              \
    X(kConnect, "接続")                                                                       \
    X(kCancel, "やめる")                                                                      \
    X(kConnectionFailed, "なんか接続失敗")                                                    \
    X(kServerCrowded, "もうずっと人多杉")                                                     \
    X(kVersionDiffers, "バージョンが違うみたいです\n最新版を落としてください")                \
    X(kDomainNotFound, "ドメインが見つかりません")                                            \
    X(kDisconnectedFromServer, "サーバーから切断されました")                                  \
    X(kDisconnectedCaption, "切断")                                                           \
    /* client: lobby */                                                                       \
    X(kBackToTitle, "タイトルへ戻る")                                                         \
    X(kSaveChatLog, "チャットログ保存")                                                       \
    X(kChatLogSaved, "ログを%sに保存しました\n")                                              \
    X(kLobbyCountFormat, "ロビー人数 : %d人")                                                 \
    X(kLobbyCountZero, "ロビー人数 : 0人")                                                    \
    X(kCreate, "作成")                                                                        \
    X(kDelete, "削除")                                                                        \
    X(kEnter, "入室")                                                                         \
    X(kLeave, "退室")                                                                         \
    X(kToEverybody, "全員へ")                                                                 \
    X(kConfirmDeleteSuffix, "\nを本当に削除していいですか？")                                 \
    /* client: channel creation and entry dialogs */                                          \
    X(kCreateChannelCaption, "CH作成")                                                        \
    X(kDeleteChannelCaption, "CH削除")                                                        \
    X(kChannelNameLabel, "CH名")                                                              \
    X(kTeamA, "チームA")                                                                      \
    X(kTeamB, "チームB")                                                                      \
    X(kTeamC, "チームC")                                                                      \
    X(kTeamD, "チームD")                                                                      \
    X(kEntryPasswordLabel, "入室用PASS")                                                      \
    X(kEnterPasswordLabel, "入室PASS")                                                        \
    X(kMaxEnLabel, "最大EN")                                                                  \
    X(kOptions, "オプション")                                                                 \
    X(kHasBases, "要塞有り")                                                                  \
    X(kBeamEnSetting, "ビーム(EN)")                                                           \
    X(kRailgunAmmoSetting, "レールガン(弾)")                                                  \
    X(kMissileAmmoSetting, "ミサイル(弾)")                                                    \
    X(kBombAmmoSetting, "ボム(弾)")                                                           \
    X(kSupplyAmmoSetting, "補給装置(弾)")                                                     \
    X(kNameChannel, "CHに名前をつけてください")                                               \
    X(kChannelNameTooLong, "CH名は18バイト以下にしてください")                                \
    X(kTeamNameTooLong, "チーム名は18バイト以下にしてください")                               \
    X(kPasswordTooLong, "PASSは半角8文字以下にしてください")                                  \
    X(kAtLeastTwoTeams, "最低2つのチームを作ってください")                                    \
    X(kMaxEnOutOfRange, "最大EM設定数値は0～999の範囲にしてください")                         \
    X(kAmmoOutOfRange, "弾設定数値は0～255の範囲にしてください")                              \
    X(kChooseTwoWeapons, "搭載兵器を二種類選択してください")                                  \
    /* client: battle */                                                                      \
    X(kBeam, "ビーム")                                                                        \
    X(kRailgun, "レールガン")                                                                 \
    X(kMissile, "ミサイル")                                                                   \
    X(kBomb, "ボム")                                                                          \
    X(kSupplyDevice, "補給装置")                                                              \
    X(kFleetSuffix, "艦隊")                                                                   \
    X(kDivisionPrompt, "艦数入力してEnter")                                                   \
    X(kChatToTeamFormat, "%s(→%s) : %s")                                                      \
    X(kInfinity, "∞")                                                                         \
    X(kDigitsFontCharacters, "():/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ∞")                     \
    /* client: replays */                                                                     \
    X(kReplayCaption, "リプレイ")                                                             \
    X(kReplayListCaption, "リプレイ一覧")                                                     \
    X(kReplayPlay, "再生")                                                                    \
    X(kReplayEnded, "再生終了")                                                               \
    X(kReplayNoFiles, "リプレイはありません")                                                 \
    X(kReplayUnreadable, "ファイルを読めません。")                                            \
    X(kReplayNotReplay, "リプレイファイルではありません。")                                   \
    X(kReplayWrongVersion, "形式バージョン%dのリプレイです。このクライアントは%dを再生します。") \
    X(kReplayTruncated, "ファイルが途中で切れています。%sまで再生します。")                  \
    X(kReplayOutOfOrder, "記録の時刻順が乱れています。%sまで再生します。")                   \
    X(kReplayBadRecord, "壊れた記録があります。%sまで再生します。")                           \
    /* engine */                                                                              \
    X(kScreenMode24BitUnsupported, "24Bitの画面モードはDirectX8.1ではサポートされていません") \
    X(kGraphicsNotInstalled, "DirectX8.1が正しくインストールされていない可能性があります")    \
    X(kWindowCreationFailed, "ウィンドウの生成に失敗")                                        \
    X(kWindowClassFailed, "ウィンドウクラスのレジストに失敗")                                 \
    X(kFixedGothicFace, "ＭＳ ゴシック")                                                      \
    X(kProportionalGothicFace, "ＭＳ Ｐゴシック")

#define SKARN_DECLARE_TEXT(name, utf8) extern const TextLiteral name;
SKARN_TEXT_TABLE(SKARN_DECLARE_TEXT)
#undef SKARN_DECLARE_TEXT

// Every entry of the table, for checking that each one converts.
std::span<const TextLiteral* const> AllTextLiterals();

}  // namespace skarn::text
