#pragma once

#include <QString>

namespace quellora {

enum class InstanceClaim {
  Held,           // this process is the one copy for the home
  HeldByAnother,  // another copy runs on the same home
  Unavailable,    // no lock could be taken (Error() says why); whether another copy runs is unknown
};

// One running copy of the program per home.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // Claims `home` for this process until the object is destroyed or the process ends.
  virtual InstanceClaim Claim(const QString &home) = 0;
  virtual QString Error() const = 0;
  // For a copy that found `home` held by another: asks that copy to bring up its main window.
  // False when the holder could not be reached this way.
  virtual bool SignalHolder(const QString &home) = 0;
  // For the holder: whether a second start asked since the last call. Never waits.
  virtual bool TakeShowRequests() = 0;
};

}  // namespace quellora
