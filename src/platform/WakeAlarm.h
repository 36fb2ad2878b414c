#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quellora {

// Wakes the computer from sleep for the next reminder: one alarm at a time, which the system's
// real-time clock carries through the sleep.
class WakeAlarm {
 public:
  virtual ~WakeAlarm() = default;

  // Whether this process may set the alarm; when not, `why` (if given) gets the reason, worded
  // for the user.
  virtual bool Available(QString *why = nullptr) = 0;
  // Sets the alarm for `moment`, in place of any set before. False when it cannot be set.
  virtual bool Arm(const QDateTime &moment) = 0;
  // No alarm from now on.
  virtual void Disarm() = 0;
  // The moment the alarm is set for, as the system has it; nothing when none is set.
  virtual std::optional<QDateTime> ArmedFor() = 0;
};

}  // namespace quellora
