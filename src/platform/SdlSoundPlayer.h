#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>

class QThread;

namespace quellora {

class SoundEngine;

// Plays MP3, WAV and MIDI files with SDL_mixer (MIDI through FluidSynth with a small General MIDI
// sound font). Opening and closing the audio device and reading a sound font take a tenth of a
// second or more, so all of it happens on a thread of the player's own, started with the first
// sound; the calls return at once. The audio device and the synthesizer are open only while a
// sound plays, so the idle program holds neither. One player per program: SDL_mixer's music
// channel is global.
class SdlSoundPlayer final : public QObject, public SoundPlayer {
  Q_OBJECT

 public:
  struct Status {
    bool playing = false;    // a sound is loaded and plays
    bool audioOpen = false;  // the audio device is open
    QString path;            // the sound that plays
  };

  explicit SdlSoundPlayer(QObject *parent = nullptr);
  ~SdlSoundPlayer() override;

  void PlaySound(const QString &path) override;
  void StopSound() override;

  // Waits until the requests made so far were carried out and tells the state they left.
  Status WaitForStatus();

  // The sound font used for MIDI files when it is installed.
  static QString SoundFontPath();

  // Loaded with the first sound, not at start.
  static constexpr const char *kMixerLibrary = "libSDL2_mixer-2.0.so.0";

 signals:
  // A sound played to its end and the audio device was closed.
  void SoundFinished();

 private:
  void EnsureThread();

  QThread *thread_ = nullptr;
  SoundEngine *engine_ = nullptr;
};

}  // namespace quellora
