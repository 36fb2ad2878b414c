#pragma once

#include "common/Numbers.h"
#include "settings/SettingsStore.h"

#include <QString>

#include <initializer_list>
#include <span>
#include <utility>

namespace quellora {

// What a setting may hold. A value that does not fit its kind reads as the default (or, for a
// key without one, as the empty text: false / 0).
enum class SettingKind {
  Text,    // anything
  Flag,    // "0" or "1"; true only for "1"
  Number,  // a decimal integer
  Choice,  // one of SettingKey::choices
};

struct SettingKey {
  const char *section;       // UTF-8
  const char *key;           // UTF-8
  const char *defaultValue;  // UTF-8; nullptr: never given a default
  SettingKind kind;
  const char *choices = nullptr;  // UTF-8, "|"-separated, for SettingKind::Choice

  QString Section() const { return QString::fromUtf8(section); }
  QString Key() const { return QString::fromUtf8(key); }
  bool HasDefault() const { return defaultValue != nullptr; }
  QString Default() const { return defaultValue ? QString::fromUtf8(defaultValue) : QString(); }
};

// Every key of config.ini, declared once.
namespace settingkeys {
// [cx] process signals
inline constexpr SettingKey kSecondCopySignal{"cx", "yyx", nullptr, SettingKind::Flag};
inline constexpr SettingKey kClosingOnItsOwn{"cx", "tc", nullptr, SettingKind::Flag};
// [qlra] installed version
inline constexpr SettingKey kInstalledVersion{"qlra", "bbh", nullptr, SettingKind::Text};
// [jjr] the day the missing holiday table was last mentioned
inline constexpr SettingKey kWorkdayNoticeDay{"jjr", "tsrq", nullptr, SettingKind::Text};
// [pf] skin
inline constexpr SettingKey kSkinName{"pf", "pfys", "紫色", SettingKind::Choice, "紫色|蓝色|橙色"};
// [gjsz] settings page
inline constexpr SettingKey kPasswordToAdd{"gjsz", "mmtjxz", "0", SettingKind::Flag};
inline constexpr SettingKey kPasswordToModify{"gjsz", "mmxgxz", "0", SettingKind::Flag};
inline constexpr SettingKey kPasswordToDelete{"gjsz", "mmscxz", "0", SettingKind::Flag};
inline constexpr SettingKey kKeepAddSettings{"gjsz", "zdbcxz", "0", SettingKind::Flag};
inline constexpr SettingKey kPopupOnTop{"gjsz", "txckzd", "1", SettingKind::Flag};
inline constexpr SettingKey kPopupRememberPosition{"gjsz", "txckwz", "1", SettingKind::Flag};
inline constexpr SettingKey kTodayOnTop{"gjsz", "jttxzd", "1", SettingKind::Flag};
inline constexpr SettingKey kTodayRememberPosition{"gjsz", "jttxwz", "0", SettingKind::Flag};
inline constexpr SettingKey kShowTodayAtStart{"gjsz", "kjxstx", "0", SettingKind::Flag};
inline constexpr SettingKey kIconHidden{"gjsz", "yctb", nullptr, SettingKind::Number};
inline constexpr SettingKey kShutdownAfterStart{"gjsz", "qdgj", nullptr, SettingKind::Number};
inline constexpr SettingKey kShutdownAfterStartMinutes{"gjsz", "qdgjsj", nullptr,
                                                       SettingKind::Number};
inline constexpr SettingKey kIdleAction{"gjsz", "dzjc", nullptr, SettingKind::Number};
inline constexpr SettingKey kIdleActionMinutes{"gjsz", "dzjcsj", nullptr, SettingKind::Number};
inline constexpr SettingKey kIdleActionKind{"gjsz", "dzjcys", "3", SettingKind::Choice,
                                            "0|1|2|3|4"};
// [szsj] desktop clock shown
inline constexpr SettingKey kDesktopClockShown{"szsj", "sfxs", nullptr, SettingKind::Flag};
// [ckwz] window positions
inline constexpr SettingKey kPopupX{"ckwz", "txckwzX", nullptr, SettingKind::Number};
inline constexpr SettingKey kPopupY{"ckwz", "txckwzY", nullptr, SettingKind::Number};
inline constexpr SettingKey kTodayX{"ckwz", "jttxwzX", nullptr, SettingKind::Number};
inline constexpr SettingKey kTodayY{"ckwz", "jttxwzY", nullptr, SettingKind::Number};
// [tjtx] the editor's last add settings: the sound path and the indexes of the date kind, the
// time kind, the mode and the task lists (text that is no number selects the first item)
inline constexpr SettingKey kLastAddSound{"tjtx", "txyy", nullptr, SettingKind::Text};
inline constexpr SettingKey kLastAddDateKind{"tjtx", "txrq", nullptr, SettingKind::Number};
inline constexpr SettingKey kLastAddTimeKind{"tjtx", "djsj", nullptr, SettingKind::Number};
inline constexpr SettingKey kLastAddMode{"tjtx", "txfs", nullptr, SettingKind::Number};
inline constexpr SettingKey kLastAddTask{"tjtx", "txrw", nullptr, SettingKind::Number};
// [sz] desktop clock: "1" while its window exists, always on top, position
inline constexpr SettingKey kClockOpen{"sz", "qd", nullptr, SettingKind::Flag};
inline constexpr SettingKey kClockOnTop{"sz", "zzzq", nullptr, SettingKind::Flag};
inline constexpr SettingKey kClockX{"sz", "wzX", nullptr, SettingKind::Number};
inline constexpr SettingKey kClockY{"sz", "wzY", nullptr, SettingKind::Number};
// [sz] the password the lock accepts before the user sets one of their own
inline constexpr SettingKey kInitialPassword{"sz", "csmm", "907381", SettingKind::Text};
// [sync] the calendar account the reminders are kept in step with; its password lives in the
// desktop's secret store, never here
inline constexpr SettingKey kSyncUrl{"sync", "url", nullptr, SettingKind::Text};
inline constexpr SettingKey kSyncUser{"sync", "user", nullptr, SettingKind::Text};
// minutes between two syncs; 0: only at start, after a change here and on demand
inline constexpr SettingKey kSyncInterval{"sync", "interval", "15", SettingKind::Number};
inline constexpr SettingKey kSyncLunarAsDates{"sync", "lunardates", "1", SettingKind::Flag};
// the SHA-256 fingerprint of a certificate the user accepted though it does not verify
inline constexpr SettingKey kSyncFingerprint{"sync", "fingerprint", nullptr, SettingKind::Text};
}  // namespace settingkeys

// All keys above, in file order.
std::span<const SettingKey> AllSettingKeys();

// Whether text fits the key's kind (the empty text fits none but Text).
bool IsValidSettingValue(const SettingKey &key, const QString &text);

// Typed reads: an invalid, empty or missing value gives the default; without a default, the raw
// text (the leading number or 0 for a number). A flag is on only for the text "1"; an empty or
// missing flag takes its default.
QString ReadText(const SettingsStore &store, const SettingKey &key);
bool ReadFlag(const SettingsStore &store, const SettingKey &key);
// The text as stored, without the default: for a choice whose unknown value means something.
QString ReadStoredText(const SettingsStore &store, const SettingKey &key);
int ReadNumber(const SettingsStore &store, const SettingKey &key);

// Typed writes; false when the file could not be replaced (SettingsStore::WriteSetting).
[[nodiscard]] bool WriteText(SettingsStore &store, const SettingKey &key, const QString &value);
[[nodiscard]] bool WriteFlag(SettingsStore &store, const SettingKey &key,
                             bool value);  // "1" / "0"
[[nodiscard]] bool WriteNumber(SettingsStore &store, const SettingKey &key, int value);

// The same writes for a setting the program can do without: a window's place, the editor's last
// choices, the state a switch or a window was left in. The program goes on as it is whether the
// value was kept or not, so a failed write is not told; any other write is checked.
void WriteTextBestEffort(SettingsStore &store, const SettingKey &key, const QString &value);
void WriteFlagBestEffort(SettingsStore &store, const SettingKey &key, bool value);
void WriteNumberBestEffort(SettingsStore &store, const SettingKey &key, int value);
void WriteNumbersBestEffort(SettingsStore &store,
                            std::initializer_list<std::pair<const SettingKey &, int>> values);
// Several numbers in one replacement of the file (a window's X and Y): all or none.
[[nodiscard]] bool WriteNumbers(SettingsStore &store,
                                std::initializer_list<std::pair<const SettingKey &, int>> values);

// As start-up does: every key that has a default and reads empty gets its default written.
// False when a write failed.
[[nodiscard]] bool WriteStartupDefaults(SettingsStore &store);

}  // namespace quellora
