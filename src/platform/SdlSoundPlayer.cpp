#include "platform/SdlSoundPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <type_traits>

namespace quellora {
namespace {

// SDL_mixer brings some seventy libraries with it (FluidSynth, PulseAudio, GLib, the decoders),
// about 9 MB of resident memory in a program that only starts. It is loaded with the first
// sound instead, through these entries, and kept for the next one.
struct MixerLibrary {
  decltype(&SDL_SetHint) setHint = nullptr;
  decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_Quit) quit = nullptr;
  decltype(&Mix_SetSoundFonts) setSoundFonts = nullptr;
  decltype(&Mix_LoadMUS) loadMusic = nullptr;
  decltype(&Mix_FreeMusic) freeMusic = nullptr;
  decltype(&Mix_PlayMusic) playMusic = nullptr;
  decltype(&Mix_HaltMusic) haltMusic = nullptr;
  decltype(&Mix_HookMusicFinished) hookMusicFinished = nullptr;
  decltype(&SDL_TLSCleanup) tlsCleanup = nullptr;
};

// Null when the library or one of its entries is missing: then nothing plays.
const MixerLibrary *Mixer() {
  static const MixerLibrary *const library = []() -> const MixerLibrary * {
    void *handle = dlopen(SdlSoundPlayer::kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      return nullptr;
    }
    static MixerLibrary entries;
    bool complete = true;
    auto bind = [&](auto &entry, const char *name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
      complete = complete && entry != nullptr;
    };
    bind(entries.setHint, "SDL_SetHint");
    bind(entries.initSubSystem, "SDL_InitSubSystem");
    bind(entries.quitSubSystem, "SDL_QuitSubSystem");
    bind(entries.openAudio, "Mix_OpenAudio");
    bind(entries.closeAudio, "Mix_CloseAudio");
    bind(entries.quit, "Mix_Quit");
    bind(entries.setSoundFonts, "Mix_SetSoundFonts");
    bind(entries.loadMusic, "Mix_LoadMUS");
    bind(entries.freeMusic, "Mix_FreeMusic");
    bind(entries.playMusic, "Mix_PlayMusic");
    bind(entries.haltMusic, "Mix_HaltMusic");
    bind(entries.hookMusicFinished, "Mix_HookMusicFinished");
    bind(entries.tlsCleanup, "SDL_TLSCleanup");
    return complete ? &entries : nullptr;
  }();
  return library;
}

}  // namespace

// Owns everything of SDL_mixer; lives on the player's thread, where every call to it runs.
class SoundEngine final : public QObject {
  Q_OBJECT

 public:
  ~SoundEngine() override { Close(); }

  void Play(const QString &path);
  void Stop() { Close(); }
  // SDL keeps per-thread state (its error text) for every thread that called it; a thread SDL
  // did not start must hand it back before it ends.
  void EndThread() {
    Close();
    if (calledSdl_) Mixer()->tlsCleanup();
  }
  SdlSoundPlayer::Status CurrentStatus() const {
    return {music_ != nullptr, audioOpen_, playingPath_};
  }

 signals:
  void Finished();

 private:
  static void MusicFinishedHook();
  void OnMusicFinished(quint64 generation);
  void Close();

  const MixerLibrary *mixer_ = nullptr;  // set while the audio device is open
  Mix_Music *music_ = nullptr;
  bool audioOpen_ = false;
  quint64 generation_ = 0;
  QString playingPath_;
  bool calledSdl_ = false;
};

namespace {

// Read by SDL_mixer's hook on the audio thread. Both are set before the hook is installed and
// the engine is cleared only after the hook was removed; removing it takes the audio lock,
// under which the hook runs, so the hook never sees an engine that is going away.
std::atomic<SoundEngine *> g_engine{nullptr};
std::atomic<quint64> g_generation{0};

}  // namespace

void SoundEngine::Play(const QString &path) {
  Close();
  const QFileInfo file(path);
  if (!file.isFile() || !file.isReadable()) {
    return;
  }
  const MixerLibrary *mixer = Mixer();
  if (mixer == nullptr) {
    return;
  }
  calledSdl_ = true;
  // SDL would otherwise take over SIGINT and SIGTERM, which the program handles itself.
  mixer->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (mixer->initSubSystem(SDL_INIT_AUDIO) != 0) {
    return;
  }
  if (mixer->openAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    mixer->quitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixer_ = mixer;
  audioOpen_ = true;
  // Without it FluidSynth falls back to the system's default font, which may be the large one.
  const QString soundFont = SdlSoundPlayer::SoundFontPath();
  if (QFileInfo::exists(soundFont)) {
    mixer->setSoundFonts(QFile::encodeName(soundFont).constData());
  }
  // SDL_mixer picks the decoder by the extension, in any letter case ("MP3", "mid", "wav"), and
  // by the file's content when the extension tells nothing.
  music_ = mixer->loadMusic(QFile::encodeName(file.absoluteFilePath()).constData());
  if (music_ == nullptr) {
    Close();
    return;
  }
  ++generation_;
  g_generation = generation_;
  g_engine = this;
  mixer->hookMusicFinished(&SoundEngine::MusicFinishedHook);
  if (mixer->playMusic(music_, 1) != 0) {
    Close();
    return;
  }
  playingPath_ = path;
}

void SoundEngine::MusicFinishedHook() {
  // On the audio thread, with the audio lock held: no SDL_mixer call here, only a message.
  SoundEngine *engine = g_engine.load();
  const quint64 generation = g_generation.load();
  if (engine != nullptr) {
    QMetaObject::invokeMethod(
        engine, [engine, generation] { engine->OnMusicFinished(generation); },
        Qt::QueuedConnection);
  }
}

void SoundEngine::OnMusicFinished(quint64 generation) {
  // A message from a sound that was stopped or replaced in the meantime.
  if (generation != generation_ || music_ == nullptr) {
    return;
  }
  Close();
  emit Finished();
}

void SoundEngine::Close() {
  if (!audioOpen_) {
    return;
  }
  // Halting calls the hook too; it is removed first so that a stop posts nothing.
  mixer_->hookMusicFinished(nullptr);
  if (g_engine.load() == this) {
    g_engine = nullptr;
  }
  if (music_ != nullptr) {
    mixer_->haltMusic();
    mixer_->freeMusic(music_);
    music_ = nullptr;
  }
  mixer_->closeAudio();
  mixer_->quit();
  mixer_->quitSubSystem(SDL_INIT_AUDIO);
  mixer_ = nullptr;
  audioOpen_ = false;
  playingPath_.clear();
}

SdlSoundPlayer::SdlSoundPlayer(QObject *parent) : QObject(parent) {}

SdlSoundPlayer::~SdlSoundPlayer() {
  if (thread_ == nullptr) {
    return;
  }
  QMetaObject::invokeMethod(engine_, &SoundEngine::EndThread, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  delete engine_;
  delete thread_;
}

QString SdlSoundPlayer::SoundFontPath() {
  return QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

void SdlSoundPlayer::EnsureThread() {
  if (thread_ != nullptr) {
    return;
  }
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("sound"));
  engine_ = new SoundEngine;
  engine_->moveToThread(thread_);
  connect(engine_, &SoundEngine::Finished, this, &SdlSoundPlayer::SoundFinished);
  thread_->start();
}

void SdlSoundPlayer::PlaySound(const QString &path) {
  EnsureThread();
  SoundEngine *engine = engine_;
  QMetaObject::invokeMethod(
      engine, [engine, path] { engine->Play(path); }, Qt::QueuedConnection);
}

void SdlSoundPlayer::StopSound() {
  if (engine_ != nullptr) {
    QMetaObject::invokeMethod(engine_, &SoundEngine::Stop, Qt::QueuedConnection);
  }
}

SdlSoundPlayer::Status SdlSoundPlayer::WaitForStatus() {
  Status status;
  if (engine_ != nullptr) {
    SoundEngine *engine = engine_;
    QMetaObject::invokeMethod(
        engine, [engine, &status] { status = engine->CurrentStatus(); },
        Qt::BlockingQueuedConnection);
  }
  return status;
}

}  // namespace quellora

#include "SdlSoundPlayer.moc"
