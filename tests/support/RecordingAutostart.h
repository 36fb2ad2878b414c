#pragma once

#include "platform/Autostart.h"

#include <QString>
#include <QStringList>

namespace quellora::test {

// Autostart kept in memory, with a log of the calls ("enable", "disable", "refresh"). With
// `failWrites` set, Enable and Disable change nothing and answer false.
class RecordingAutostart final : public Autostart {
 public:
  bool IsEnabled() const override { return enabled; }
  bool Enable() override {
    calls << QStringLiteral("enable");
    if (failWrites) return false;
    enabled = true;
    return true;
  }
  bool Disable() override {
    calls << QStringLiteral("disable");
    if (failWrites) return false;
    enabled = false;
    return true;
  }
  bool RefreshEntry() override {
    calls << QStringLiteral("refresh");
    return enabled;
  }

  bool enabled = false;
  bool failWrites = false;
  QStringList calls;
};

}  // namespace quellora::test
