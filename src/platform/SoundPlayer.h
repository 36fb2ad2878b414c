#pragma once

#include <QString>

namespace quellora {

// Plays one sound file at a time, in the background.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Stops the sound that plays, if any, and starts `path`; returns at once. A file that is
  // missing or cannot be decoded, or a machine without a sound device, plays nothing.
  virtual void PlaySound(const QString &path) = 0;

  // Stops the sound that plays; nothing happens when none does.
  virtual void StopSound() = 0;
};

}  // namespace quellora
