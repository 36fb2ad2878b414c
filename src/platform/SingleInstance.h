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
};

}  // namespace quellora
