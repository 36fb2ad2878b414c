#pragma once

namespace quellora::bus {

// The program's name on the session bus is its application id, the name of its .desktop file.
inline constexpr char kServiceName[] = "org.quellora.Quellora";
inline constexpr char kObjectPath[] = "/org/quellora/Quellora";
// Versioned: a changed method signature gets a new interface beside the old one.
inline constexpr char kInterface[] = "org.quellora.Quellora1";

inline constexpr char kErrorInvalid[] = "org.quellora.Quellora1.Error.InvalidReminder";
inline constexpr char kErrorNotFound[] = "org.quellora.Quellora1.Error.NotFound";
inline constexpr char kErrorFailed[] = "org.quellora.Quellora1.Error.Failed";
inline constexpr char kErrorAccessDenied[] = "org.quellora.Quellora1.Error.AccessDenied";

}  // namespace quellora::bus
