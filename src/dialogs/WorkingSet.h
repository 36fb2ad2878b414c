#pragma once

namespace quellora {

// Gives freed heap pages back to the system, so the program stays small while it sits in the
// notification area.
void TrimWorkingSet();

}  // namespace quellora
