/*
 * Exercises SdlSoundPlayer, which loads SDL_mixer into the process at run time. The tests never
 * link SDL. Instead they ask the dynamic loader with RTLD_NOLOAD whether the library is present,
 * and call SDL_WasInit and Mix_PlayingMusic through dlsym to see what the player left behind. Each
 * test writes generated WAVE and MIDI files into a fresh folder and selects SDL's dummy or disk
 * audio driver through the environment before making a player. The first test only means something
 * while no earlier test in the process has played a sound, because the library stays loaded.
 */
#include "platform/SdlSoundPlayer.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

namespace quellora {
namespace {

// QUELLORA_SOURCE_DIR is a string macro joined with the literal at compile time.
const QString kMp3Fixture = QStringLiteral(QUELLORA_SOURCE_DIR "/tests/platform/fixtures/tone.mp3");

// Writes little-endian, low byte first: 0x1234 appends 0x34, then 0x12, as RIFF files need.
void Append16(QByteArray &bytes, quint16 value) {
  bytes.append(static_cast<char>(value & 0xff));
  bytes.append(static_cast<char>(value >> 8));
}

void Append32(QByteArray &bytes, quint32 value) {
  // The low half goes first, so the four bytes are also little-endian.
  Append16(bytes, static_cast<quint16>(value & 0xffff));
  Append16(bytes, static_cast<quint16>(value >> 16));
}

void Save(const QString &path, const QByteArray &bytes) { test::WriteBytes(path, bytes); }

// A sine tone as 16-bit mono PCM in a RIFF WAVE file.
QByteArray WaveTone(double seconds, int rate = 22050) {
  QByteArray samples;
  // Truncated to whole samples: 0.2 s at 22050 Hz gives 4410 samples, or 8820 bytes.
  const int count = static_cast<int>(seconds * rate);
  for (int i = 0; i < count; ++i) {
    // A 440 Hz tone at amplitude 12000 of 32767, well above the peak of 1000 that the format test
    // requires.
    const double value = 12000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / rate);
    // Going through qint16 keeps the two's complement bits of negative values when they are stored
    // unsigned.
    Append16(samples, static_cast<quint16>(static_cast<qint16>(value)));
  }
  QByteArray wave("RIFF");
  // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk with its header (8
  // + 16) and the data header (8), which makes 36, plus the samples.
  Append32(wave, static_cast<quint32>(36 + samples.size()));
  wave.append("WAVEfmt ");
  Append32(wave, 16);
  Append16(wave, 1);  // PCM
  Append16(wave, 1);  // mono
  Append32(wave, static_cast<quint32>(rate));
  // Byte rate is rate × 2, since each mono 16-bit frame is 2 bytes; the next two fields are that
  // frame size and the sample width.
  Append32(wave, static_cast<quint32>(rate * 2));
  Append16(wave, 2);
  Append16(wave, 16);
  wave.append("data");
  Append32(wave, static_cast<quint32>(samples.size()));
  return wave + samples;
}

// One piano note of half a second (120 beats a minute, 96 ticks a beat) in a type 0 MIDI file.
QByteArray MidiNote() {
  const QByteArray track = QByteArray::fromHex(
      "00c000"       // program 0
      "00904864"     // note on, C5, velocity 100
      "81408048 40"  // 192 ticks later: note off
      "00ff2f00");   // end of track
  QByteArray midi = QByteArray::fromHex("4d546864000000060000000100 60");
  midi.append("MTrk");
  // The MIDI track length is stored big-endian, so the value is swapped and its raw four bytes
  // appended.
  const quint32 size = qToBigEndian(static_cast<quint32>(track.size()));
  midi.append(reinterpret_cast<const char *>(&size), 4);
  return midi + track;
}

bool MixerLoaded() {
  // RTLD_NOLOAD returns a handle only if the library is already in the process and never loads it.
  // dlclose drops the extra reference this call took.
  void *handle = dlopen(SdlSoundPlayer::kMixerLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);
  }
  return handle != nullptr;
}

// Calls an SDL or SDL_mixer function in the library the player loaded; the tests do not link it,
// so that they can see when it is loaded.
template <typename Function, typename... Args>
auto CallMixer(const char *name, Args... args) {
  void *handle = dlopen(SdlSoundPlayer::kMixerLibrary, RTLD_NOW | RTLD_NOLOAD);
  // When the mixer is not loaded the function's return type is value-initialised, so both queries
  // read 0. ExpectIdle treats that as released.
  if (handle == nullptr) {
    return decltype(std::declval<Function>()(args...)){};
  }
  auto *function = reinterpret_cast<Function>(dlsym(handle, name));
  const auto result = function(args...);
  dlclose(handle);
  return result;
}

Uint32 AudioInitialised() {
  // Non-zero while SDL's audio subsystem is initialised in the loaded library.
  return CallMixer<decltype(&SDL_WasInit)>("SDL_WasInit", Uint32{SDL_INIT_AUDIO});
}

int MusicPlaying() { return CallMixer<decltype(&Mix_PlayingMusic)>("Mix_PlayingMusic"); }

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = test::FreshFolder(QStringLiteral("sound"));
    longSound_ = dir_ + QStringLiteral("/long.wav");
    shortSound_ = dir_ + QStringLiteral("/short.wav");
    // Five seconds is long enough to still be playing after the 600 ms wait; 0.2 s ends within it.
    Save(longSound_, WaveTone(5.0));
    Save(shortSound_, WaveTone(0.2));
  }

  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  static void ExpectIdle(SdlSoundPlayer &player) {
    const SdlSoundPlayer::Status status = player.WaitForStatus();
    EXPECT_FALSE(status.playing);
    EXPECT_FALSE(status.audioOpen);
    EXPECT_TRUE(status.path.isEmpty());
    // The audio device, the mixer and the synthesizer are all released.
    EXPECT_EQ(AudioInitialised(), 0u);
  }

  QString dir_;
  QString longSound_;
  QString shortSound_;
};

// Kept first: once a test played a sound, the library stays loaded.
TEST_F(SoundPlayerTest, TheSoundLibraryLoadsWithTheFirstSound) {
  if (MixerLoaded()) {
    GTEST_SKIP() << "an earlier test played a sound";
  }
  SdlSoundPlayer player;
  player.StopSound();
  // Neither a stop with nothing playing nor a missing file may load the library.
  player.PlaySound(dir_ + QStringLiteral("/missing.wav"));
  // The status is read before checking, so the request has been handled.
  player.WaitForStatus();
  EXPECT_FALSE(MixerLoaded());
  player.PlaySound(shortSound_);
  EXPECT_TRUE(player.WaitForStatus().playing);
  EXPECT_TRUE(MixerLoaded());
}

TEST_F(SoundPlayerTest, StartReplaceAndStop) {
  SdlSoundPlayer player;
  ExpectIdle(player);

  player.PlaySound(longSound_);
  SdlSoundPlayer::Status status = player.WaitForStatus();
  EXPECT_TRUE(status.playing);
  EXPECT_TRUE(status.audioOpen);
  EXPECT_EQ(status.path, longSound_);
  EXPECT_EQ(MusicPlaying(), 1);

  // The short sound is cut by the long one; its end must not stop the long one.
  player.PlaySound(shortSound_);
  EXPECT_EQ(player.WaitForStatus().path, shortSound_);
  player.PlaySound(longSound_);
  EXPECT_EQ(player.WaitForStatus().path, longSound_);
  // 600 ms is longer than the short sound, so its end has surely passed by now.
  QTest::qWait(600);
  status = player.WaitForStatus();
  EXPECT_TRUE(status.playing);
  EXPECT_EQ(status.path, longSound_);
  EXPECT_EQ(MusicPlaying(), 1);

  player.StopSound();
  ExpectIdle(player);
  player.StopSound();  // nothing plays: nothing happens
  ExpectIdle(player);
}

TEST_F(SoundPlayerTest, ASoundThatEndsReleasesTheAudioDevice) {
  SdlSoundPlayer player;
  // The spy is connected before playing so the signal cannot be missed; wait runs the event loop.
  QSignalSpy finished(&player, &SdlSoundPlayer::SoundFinished);
  player.PlaySound(shortSound_);
  ASSERT_TRUE(finished.wait(10000));
  ExpectIdle(player);
}

TEST_F(SoundPlayerTest, WhatCannotPlayPlaysNothingAndStillStopsThePreviousSound) {
  const QString garbage = dir_ + QStringLiteral("/garbage.wav");
  Save(garbage, QByteArray(4096, 'x'));
  // A folder with a sound file's extension, and the file of 'x' bytes above, check that a name
  // alone does not make something playable.
  QDir(dir_).mkdir(QStringLiteral("folder.mp3"));
  struct Case {
    const char *name;
    QString path;
    const char *driver;
  };
  const QList<Case> cases = {
      {"missing file", dir_ + QStringLiteral("/missing.mp3"), "dummy"},
      {"empty path", QString(), "dummy"},
      {"folder", dir_ + QStringLiteral("/folder.mp3"), "dummy"},
      {"not a sound", garbage, "dummy"},
      {"no sound device", shortSound_, "no-such-driver"},
  };
  for (const Case &c : cases) {
    SdlSoundPlayer player;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    player.PlaySound(longSound_);
    ASSERT_TRUE(player.WaitForStatus().playing) << c.name;
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    player.PlaySound(c.path);
    // Placed after the assertion so that ExpectIdle's failures carry the case name.
    SCOPED_TRACE(c.name);
    ExpectIdle(player);
  }
}

// The disk driver writes what the mixer produced: every format must give audible samples.
TEST_F(SoundPlayerTest, WaveMp3AndMidiProduceSound) {
  ASSERT_TRUE(QFileInfo::exists(kMp3Fixture));
  // MIDI playback needs the sound font, so the test stops early without it.
  ASSERT_TRUE(QFileInfo::exists(SdlSoundPlayer::SoundFontPath()));
  // The upper-case copy checks that an extension in capitals still plays.
  const QString upperMp3 = dir_ + QStringLiteral("/TONE.MP3");
  ASSERT_TRUE(QFile::copy(kMp3Fixture, upperMp3));
  const QString midi = dir_ + QStringLiteral("/note.mid");
  Save(midi, MidiNote());

  for (const QString &sound : {shortSound_, kMp3Fixture, upperMp3, midi}) {
    SCOPED_TRACE(sound.toStdString());
    const QString output =
        dir_ + QLatin1Char('/') + QFileInfo(sound).fileName() + QStringLiteral(".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", QFile::encodeName(output).constData(), 1);
    SdlSoundPlayer player;
    QSignalSpy finished(&player, &SdlSoundPlayer::SoundFinished);
    player.PlaySound(sound);
    ASSERT_TRUE(finished.wait(20000));

    QFile raw(output);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Signed 16-bit samples, the mixer's default format.
    int peak = 0;
    // i + 1 < size skips a trailing odd byte. memcpy reads each sample without an unaligned
    // access, in native byte order.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
      qint16 sample = 0;
      std::memcpy(&sample, bytes.constData() + i, 2);
      peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // Silence or near-silence stays below 1000.
    EXPECT_GT(peak, 1000) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace quellora
