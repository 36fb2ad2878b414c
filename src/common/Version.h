/*
 * Holds the program's version text as a compile-time constant.
 */
#pragma once

namespace quellora {

inline constexpr const char *kProgramVersion = "1.0.0";

}  // namespace quellora
