#pragma once

#include "skin/SkinChromePainter.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QObject>

#include <functional>

class QWidget;

namespace quellora {

// The program's one skin: the item store, the painter of tagged controls and the chrome painter
// of the framed windows. Every window is skinned when it first shows and again after each skin
// change, so windows opened later need no wiring of their own.
class SkinService : public QObject {
  Q_OBJECT
 public:
  explicit SkinService(QObject *parent = nullptr);
  ~SkinService() override;

  SkinStore &Store() { return store_; }
  SkinPainter &Painter() { return painter_; }
  const ChromePainter *Chrome() const { return &chrome_; }

  // Loads a skin file, repairing the built-in ones when it fails (see LoadSkinFileRepairing); an
  // empty path leaves the skin in use (at start the built-in purple one). Returns what the user
  // is to be told; empty when the file loaded.
  QString LoadFile(const QString &file);
  // Colours, pictures and menus of one window from the skin in use.
  void ApplyTo(QWidget *window);
  // Every open window and menu again, after the skin changed.
  void ReskinAll();
  // Skins each window as it shows; `shown` is then told about windows shown for the first time.
  void SkinWindowsAsTheyShow(std::function<void(QWidget *)> shown = nullptr);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  SkinStore store_;
  SkinPainter painter_;
  SkinChromePainter chrome_;
  std::function<void(QWidget *)> shown_;
  bool filtering_ = false;
};

}  // namespace quellora
