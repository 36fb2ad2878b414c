/*
 * Owns the single SkinStore and the two painters built on it, and applies the skin in use to
 * windows. Each skinned window is stamped with the store's generation. An application-wide event
 * filter reskins any window that shows with no stamp or an older one.
 */
#include "skin/SkinService.h"

#include "skin/SkinPage.h"
#include "widgets/PageFrameWidget.h"
#include "widgets/WindowChrome.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTableView>
#include <QTreeView>

namespace quellora {
namespace {

// The skin generation a window was last skinned with.
const char *const kSkinnedWith = "quelloraSkinGeneration";

}  // namespace

// store_ is declared before painter_ and chrome_, so it is built before either of them takes a
// reference to it.
SkinService::SkinService(QObject *parent)
    : QObject(parent), painter_(store_), chrome_(store_, painter_) {}

SkinService::~SkinService() {
  // The filter is removed only if it was installed and the application object still exists.
  if (filtering_ && qApp != nullptr) qApp->removeEventFilter(this);
}

QString SkinService::LoadFile(const QString &file) {
  if (file.isEmpty()) return {};
  return LoadSkinFileRepairing(store_, file);
}

void SkinService::ApplyTo(QWidget *window) {
  if (window == nullptr) return;
  painter_.SkinItem(QString());  // an empty store takes the built-in skin now, not mid-paint
  // This stamp is what eventFilter compares with Generation() to decide whether a showing window
  // needs skinning again.
  window->setProperty(kSkinnedWith, store_.Generation());
  // Menus take only the style sheet; the steps below are for ordinary windows.
  if (auto *menu = qobject_cast<QMenu *>(window)) {
    painter_.ApplyMenus(menu);
    return;
  }
  if (auto *chrome = window->findChild<WindowChrome *>(QString(), Qt::FindDirectChildrenOnly)) {
    chrome->SetChromePainter(&chrome_);
  }
  // Selections and focus frames in the skin's colour rather than the desktop's.
  QPalette pal = window->palette();
  pal.setColor(QPalette::Highlight, painter_.SkinColour(QStringLiteral("渐变边框颜色1")));
  window->setPalette(pal);
  for (PageFrameWidget *page : window->findChildren<PageFrameWidget *>()) {
    page->SetChromePainter(&chrome_);
  }
  // The title buttons keep their places because ApplyChrome does not run here to set the width
  // they would be placed from.
  painter_.ApplyButtons(window, true);
  painter_.ApplyEditBackground(window);
  painter_.ApplyMenus(window);
  for (SkinPage *page : window->findChildren<SkinPage *>()) page->ApplySkin();
  // Multi-column lists are striped: rows alternate white and the window background.
  for (QTreeView *list : window->findChildren<QTreeView *>()) {
    if (!list->isHeaderHidden()) painter_.ApplyListStripes(list);
  }
  for (QTableView *table : window->findChildren<QTableView *>()) painter_.ApplyListStripes(table);
  for (QWidget *w : window->findChildren<QWidget *>()) w->update();
  window->update();
}

void SkinService::ReskinAll() {
  for (QWidget *top : QApplication::topLevelWidgets()) ApplyTo(top);
}

void SkinService::SkinWindowsAsTheyShow(std::function<void(QWidget *)> shown) {
  shown_ = std::move(shown);
  // filtering_ stops a second call from installing the filter twice; a later call only replaces
  // the callback.
  if (!filtering_) qApp->installEventFilter(this);
  filtering_ = true;
}

bool SkinService::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    if (w->isWindow()) {
      const QVariant done = w->property(kSkinnedWith);
      // A window stamped 3 that shows after a load raised the generation to 4 is skinned again.
      // shown_ is not called for it, because its stamp was already set.
      if (!done.isValid() || done.toULongLong() != store_.Generation()) {
        ApplyTo(w);
        if (!done.isValid() && shown_) shown_(w);
      }
    }
  }
  // The event always passes on; the filter only watches.
  return QObject::eventFilter(watched, event);
}

}  // namespace quellora
