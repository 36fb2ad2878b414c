#pragma once

#include "platform/SoundPlayer.h"

#include <QString>
#include <QStringList>

namespace quellora::test {

// Records what would have been played; the sound "plays" until it is stopped or replaced.
class RecordingSoundPlayer final : public SoundPlayer {
 public:
  void PlaySound(const QString &path) override {
    played_ << path;
    playing_ = path;
  }
  void StopSound() override {
    ++stops_;
    playing_.clear();
  }

  const QStringList &Played() const { return played_; }  // every start, in order
  QString Playing() const { return playing_; }           // empty when nothing plays
  int Stops() const { return stops_; }

 private:
  QStringList played_;
  QString playing_;
  int stops_ = 0;
};

}  // namespace quellora::test
