#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>

struct _Mix_Music;

namespace quellora {

// Plays MP3, WAV and MIDI files with SDL_mixer (MIDI through FluidSynth with a small General MIDI
// sound font). The audio device and the synthesizer are open only while a sound plays, so the
// idle program holds neither. One player per program: SDL_mixer's music channel is global.
class SdlSoundPlayer final : public QObject, public SoundPlayer {
  Q_OBJECT

 public:
  explicit SdlSoundPlayer(QObject *parent = nullptr);
  ~SdlSoundPlayer() override;

  void PlaySound(const QString &path) override;
  void StopSound() override;

  // A sound is loaded and the audio device is open.
  bool IsPlaying() const { return music_ != nullptr; }
  QString PlayingPath() const { return playingPath_; }
  bool IsAudioOpen() const { return audioOpen_; }

  // The sound font used for MIDI files when it is installed.
  static QString SoundFontPath();

 signals:
  // A sound played to its end and the audio device was closed.
  void SoundFinished();

 private:
  void OnMusicFinished(quint64 generation);
  void CloseAudio();
  static void MusicFinishedHook();

  _Mix_Music *music_ = nullptr;
  bool audioOpen_ = false;
  quint64 generation_ = 0;
  QString playingPath_;
};

}  // namespace quellora
