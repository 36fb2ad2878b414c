/*
 * Lists every setting key once and builds typed reads and writes over SettingsStore. Reads pass
 * through Resolved, which keeps a stored value only when it is non-empty and fits the key's kind,
 * and otherwise falls back to the default. Writes turn values into text and pass them to
 * WriteSetting or, for several numbers, to one WriteSettings call; the BestEffort variants run the
 * same writes and drop the result. WriteStartupDefaults walks the key list to fill in empty keys
 * that have defaults.
 */
#include "settings/SettingKeys.h"

#include <QStringList>

#include <array>

namespace quellora {
namespace {

using namespace settingkeys;

// A key left out of this array is invisible to AllSettingKeys and never gets its default written
// at start-up.
constexpr std::array kAllKeys = {
    kSecondCopySignal,
    kClosingOnItsOwn,
    kInstalledVersion,
    kSkinName,
    kPasswordToAdd,
    kPasswordToModify,
    kPasswordToDelete,
    kKeepAddSettings,
    kPopupOnTop,
    kPopupRememberPosition,
    kTodayOnTop,
    kTodayRememberPosition,
    kShowTodayAtStart,
    kIconHidden,
    kShutdownAfterStart,
    kShutdownAfterStartMinutes,
    kIdleAction,
    kIdleActionMinutes,
    kIdleActionKind,
    kDesktopClockShown,
    kPopupX,
    kPopupY,
    kTodayX,
    kTodayY,
    kLastAddSound,
    kLastAddDateKind,
    kLastAddTimeKind,
    kLastAddMode,
    kLastAddTask,
    kClockOpen,
    kClockOnTop,
    kClockX,
    kClockY,
    kInitialPassword,
    kWorkdayNoticeDay,
    kSyncUrl,
    kSyncUser,
    kSyncInterval,
    kSyncLunarAsDates,
    kSyncFingerprint,
};

QString Resolved(const SettingsStore &store, const SettingKey &key) {
  QString raw = store.ReadSetting(key.Section(), key.Key());
  if (!raw.isEmpty() && IsValidSettingValue(key, raw)) return raw;
  // An unknown skin name reads as "紫色", while an invalid kIconHidden, which has no default, comes
  // back as the raw text for the caller to parse.
  return key.HasDefault() ? key.Default() : raw;
}

}  // namespace

std::span<const SettingKey> AllSettingKeys() { return kAllKeys; }

bool IsValidSettingValue(const SettingKey &key, const QString &text) {
  switch (key.kind) {
    case SettingKind::Text:
      return true;
    case SettingKind::Flag:
      return text == u"0" || text == u"1";
    case SettingKind::Number: {
      bool ok = false;
      // toInt fails on text that is no integer or that overflows int, so such a value does not fit
      // a Number key.
      text.toInt(&ok);
      return ok;
    }
    case SettingKind::Choice:
      // Matching is exact and case-sensitive against the "|"-separated list: for kIdleActionKind,
      // "3" fits and "5" does not.
      return !text.isEmpty() && key.choices &&
             QString::fromUtf8(key.choices).split(u'|').contains(text);
  }
  // Reached only for a kind value outside the enum.
  return false;
}

QString ReadText(const SettingsStore &store, const SettingKey &key) { return Resolved(store, key); }

bool ReadFlag(const SettingsStore &store, const SettingKey &key) {
  // Any text but "1" is off, even for a flag whose default is on; only the empty text takes the
  // default, as start-up would have written it.
  const QString raw = store.ReadSetting(key.Section(), key.Key());
  return (raw.isEmpty() ? key.Default() : raw) == u"1";
}

QString ReadStoredText(const SettingsStore &store, const SettingKey &key) {
  return store.ReadSetting(key.Section(), key.Key());
}

int ReadNumber(const SettingsStore &store, const SettingKey &key) {
  return LeadingNumber(Resolved(store, key));
}

bool WriteText(SettingsStore &store, const SettingKey &key, const QString &value) {
  return store.WriteSetting(key.Section(), key.Key(), value);
}

bool WriteFlag(SettingsStore &store, const SettingKey &key, bool value) {
  return WriteText(store, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool WriteNumber(SettingsStore &store, const SettingKey &key, int value) {
  return WriteText(store, key, QString::number(value));
}

void WriteTextBestEffort(SettingsStore &store, const SettingKey &key, const QString &value) {
  static_cast<void>(WriteText(store, key, value));  // unchecked on purpose: see the declaration
}

void WriteFlagBestEffort(SettingsStore &store, const SettingKey &key, bool value) {
  WriteTextBestEffort(store, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void WriteNumberBestEffort(SettingsStore &store, const SettingKey &key, int value) {
  WriteTextBestEffort(store, key, QString::number(value));
}

bool WriteNumbers(SettingsStore &store,
                  std::initializer_list<std::pair<const SettingKey &, int>> values) {
  QList<SettingsStore::Entry> entries;
  for (const auto &[key, value] : values) {
    entries.append({key.Section(), key.Key(), QString::number(value)});
  }
  return store.WriteSettings(entries);
}

void WriteNumbersBestEffort(SettingsStore &store,
                            std::initializer_list<std::pair<const SettingKey &, int>> values) {
  static_cast<void>(WriteNumbers(store, values));  // unchecked on purpose: see the declaration
}

bool WriteStartupDefaults(SettingsStore &store) {
  bool ok = true;
  for (const SettingKey &key : kAllKeys) {
    if (!key.HasDefault()) continue;
    // Only an empty read counts as missing, so a non-empty invalid value stays. The write stands
    // before "&& ok" so that one failure does not stop the later writes.
    if (store.ReadSetting(key.Section(), key.Key()).isEmpty())
      ok = WriteText(store, key, key.Default()) && ok;
  }
  return ok;
}

}  // namespace quellora
