#pragma once

#include "settings/SettingKeys.h"

#include <array>

namespace quellora {

class SettingsStore;

// The on/off settings of the settings page, kept in memory for their readers (the lock rules,
// the editor, the popup, the today window). A change goes to the flag and the file together, so
// it holds from the next moment on.
class SettingsFlags {
 public:
  // The keys held here, in the order start-up reads them.
  static constexpr std::array<const SettingKey *, 9> kKeys = {
      &settingkeys::kPasswordToAdd,    &settingkeys::kPasswordToModify,
      &settingkeys::kPasswordToDelete, &settingkeys::kKeepAddSettings,
      &settingkeys::kPopupOnTop,       &settingkeys::kPopupRememberPosition,
      &settingkeys::kTodayOnTop,       &settingkeys::kTodayRememberPosition,
      &settingkeys::kShowTodayAtStart};

  explicit SettingsFlags(SettingsStore &store);

  // Reads every flag; a key that reads empty gets its default written first, so the file of a
  // first start lists the defaults. The idle action's default is written here as well, being
  // part of the same start-up reading.
  void ReadAtStart();

  // True only when the key read "1". A key not held here reads false.
  bool Flag(const SettingKey &key) const;
  // Sets the flag and writes "1" or "0"; false when the file could not be written (the flag
  // changes anyway, as the box the user clicked does).
  [[nodiscard]] bool SetFlag(const SettingKey &key, bool on);

 private:
  static int IndexOf(const SettingKey &key);

  SettingsStore &store_;
  std::array<bool, kKeys.size()> values_{};
};

}  // namespace quellora
