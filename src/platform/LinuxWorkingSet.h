#pragma once

#include "platform/WorkingSet.h"

namespace quellora {

// Gives the heap pages malloc holds free back to the system.
class LinuxWorkingSet final : public WorkingSet {
 public:
  void Trim() override;
};

}  // namespace quellora
