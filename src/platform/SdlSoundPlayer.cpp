#include "platform/SdlSoundPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

namespace quellora {
namespace {

// Read by SDL_mixer's hook on the audio thread. Both are set before the hook is installed and
// the owner is cleared only after it was removed; removing it takes the audio lock, under
// which the hook runs, so the hook never sees a player that is going away.
std::atomic<SdlSoundPlayer *> g_owner{nullptr};
std::atomic<quint64> g_generation{0};

}  // namespace

SdlSoundPlayer::SdlSoundPlayer(QObject *parent) : QObject(parent) {}

SdlSoundPlayer::~SdlSoundPlayer() { CloseAudio(); }

QString SdlSoundPlayer::SoundFontPath() {
  return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

void SdlSoundPlayer::PlaySound(const QString &path) {
  StopSound();
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) {
    return;
  }
  // SDL would otherwise take over SIGINT and SIGTERM, which the program handles itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audioOpen_ = true;
  // Without it FluidSynth falls back to the system's default font, which may be the large one.
  if (QFileInfo::exists(SoundFontPath())) {
    Mix_SetSoundFonts(QFile::encodeName(SoundFontPath()).constData());
  }
  // SDL_mixer picks the decoder by the extension, in any letter case ("MP3", "mid", "wav"), and
  // by the file's content when the extension tells nothing.
  music_ = Mix_LoadMUS(QFile::encodeName(file.absoluteFilePath()).constData());
  if (music_ == nullptr) {
    CloseAudio();
    return;
  }
  ++generation_;
  g_generation = generation_;
  g_owner = this;
  Mix_HookMusicFinished(&SdlSoundPlayer::MusicFinishedHook);
  if (Mix_PlayMusic(music_, 1) != 0) {
    CloseAudio();
    return;
  }
  playingPath_ = path;
}

void SdlSoundPlayer::StopSound() {
  if (audioOpen_) {
    CloseAudio();
  }
}

void SdlSoundPlayer::MusicFinishedHook() {
  // On the audio thread, with the audio lock held: no SDL_mixer call here, only a message to the
  // player's own thread.
  SdlSoundPlayer *owner = g_owner.load();
  const quint64 generation = g_generation.load();
  if (owner != nullptr) {
    QMetaObject::invokeMethod(
        owner, [owner, generation] { owner->OnMusicFinished(generation); }, Qt::QueuedConnection);
  }
}

void SdlSoundPlayer::OnMusicFinished(quint64 generation) {
  // A message from a sound that was stopped or replaced in the meantime.
  if (generation != generation_ || music_ == nullptr) {
    return;
  }
  CloseAudio();
  emit SoundFinished();
}

void SdlSoundPlayer::CloseAudio() {
  if (!audioOpen_) {
    return;
  }
  // Halting calls the hook too; it is removed first so that a stop posts nothing.
  Mix_HookMusicFinished(nullptr);
  if (g_owner.load() == this) {
    g_owner = nullptr;
  }
  if (music_ != nullptr) {
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioOpen_ = false;
  playingPath_.clear();
}

}  // namespace quellora
