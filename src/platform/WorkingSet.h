#pragma once

namespace quellora {

// The process's resident memory, trimmed at quiet moments so the program stays small while it
// sits in the notification area.
class WorkingSet {
 public:
  virtual ~WorkingSet() = default;
  virtual void Trim() = 0;
};

}  // namespace quellora
