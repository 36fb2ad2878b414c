#include "settings/SettingsFlags.h"

#include "settings/SettingsStore.h"

#include <cstring>

namespace quellora {
namespace {

// As stored, not through the typed read: a value such as "2" is kept and simply counts as off.
QString ReadWithDefault(SettingsStore &store, const SettingKey &key) {
  QString value = store.ReadSetting(key.Section(), key.Key());
  // A default that could not be written reads back empty and counts as off, as it would have
  // without the write; the read after it is what tells.
  if (value.isEmpty() && key.HasDefault() &&
      store.WriteSetting(key.Section(), key.Key(), key.Default())) {
    value = store.ReadSetting(key.Section(), key.Key());
  }
  return value;
}

}  // namespace

SettingsFlags::SettingsFlags(SettingsStore &store) : store_(store) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    values_[i] = QString::fromUtf8(kKeys[i]->defaultValue) == u"1";
  }
}

void SettingsFlags::ReadAtStart() {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    values_[i] = ReadWithDefault(store_, *kKeys[i]) == u"1";
  }
  ReadWithDefault(store_, settingkeys::kIdleActionKind);
}

int SettingsFlags::IndexOf(const SettingKey &key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (std::strcmp(kKeys[i]->section, key.section) == 0 &&
        std::strcmp(kKeys[i]->key, key.key) == 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool SettingsFlags::Flag(const SettingKey &key) const {
  const int i = IndexOf(key);
  return i >= 0 && values_[static_cast<std::size_t>(i)];
}

bool SettingsFlags::SetFlag(const SettingKey &key, bool on) {
  const int i = IndexOf(key);
  if (i >= 0) values_[static_cast<std::size_t>(i)] = on;
  return WriteFlag(store_, key, on);
}

}  // namespace quellora
