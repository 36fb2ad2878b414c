#pragma once

#include <QPixmap>
#include <QWidget>

#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellora {

class WindowChrome;
class WindowFader;

// The help window: a topic tree on the left and the page of the chosen topic on the right. It
// fades in when opened and fades out when closed, ten steps of opacity per 50 ms tick.
class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 638;
  static constexpr int kHeight = 400;

  // `stateIcons`: the reminder list's state pictures by their image number (0 正常, 1 过期, 2 重复,
  // 3 暂停, then the same four for lunar reminders); the 查看 page shows them in its legend.
  explicit HelpWindow(const std::vector<QPixmap> &stateIcons = {}, QWidget *parent = nullptr);

  int Opacity() const;
  // 时钟1: one step of the fade-in.
  void FadeInTick();
  // 时钟2: one step of the fade-out; at 0 the window closes.
  void FadeOutTick();
  // Starts the fade-out that ends in closing (关闭按钮, or the menu command while open).
  void BeginClose();
  // The name of the page the tree shows now.
  QString CurrentPage() const;
  WindowChrome *Chrome() const { return chrome_; }

 private:
  void ShowTopic(QTreeWidgetItem *item);

  WindowChrome *chrome_;
  QTreeWidget *tree_;
  QTabWidget *pages_;
  WindowFader *fader_;
};

}  // namespace quellora
