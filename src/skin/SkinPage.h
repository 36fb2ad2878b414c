#pragma once

#include "widgets/PageFrameWidget.h"

#include <functional>

namespace quellora {

class SettingsStore;
class SkinButton;
class SkinPainter;
class SkinStore;

// The skin page (皮肤框): a preview of each built-in skin above its check button. Choosing one
// records it, loads it and has every open window skinned again, then returns to the list.
class SkinPage : public PageFrameWidget {
  Q_OBJECT
 public:
  struct Wiring {
    SettingsStore &settings;
    SkinStore &store;
    SkinPainter &painter;
    QString skinDir;                                     // the home's Skin folder
    std::function<void()> reskinAll;                     // every open window and the tray menu
    std::function<void()> showList;                      // the reminder list page
    std::function<void(const QString &message)> notice;  // a skin file that failed to load
  };

  SkinPage(Wiring wiring, QWidget *parent);

  // The click on the check button of skin 0 (purple), 1 (blue) or 2 (orange).
  void Choose(int index);
  // Pictures and colours of the page itself.
  void ApplySkin();

 private:
  Wiring wiring_;
  SkinButton *boxes_[3] = {};
};

}  // namespace quellora
