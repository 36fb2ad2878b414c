#include "dialogs/WidgetDialogService.h"

#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "widgets/WindowChrome.h"

#include <QApplication>
#include <QPointer>

namespace quellora {
namespace {

// The window that raised the box: a box asked from a box, else the window the user works in.
QWidget *OwnerOfNextBox() {
  if (QWidget *modal = QApplication::activeModalWidget()) return modal;
  QWidget *active = QApplication::activeWindow();
  return active != nullptr && active->isVisible() ? active : nullptr;
}

// Whether a window of the program shows above ordinary windows (the countdown, a popup, the
// today window or the clock kept on top): a box that is not kept on top as well opens under it
// and, being modal, freezes the program unseen.
bool AnyWindowOnTop() {
  for (const QWidget *top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
  }
  return false;
}

// Opens the box modally above the window that raised it (the window manager keeps it there as
// that window's transient) and above every window of the program; answers whether it was
// accepted. The owner may go while the box is up (a countdown that ran out), taking the box.
template <typename Box>
bool RunBox(const QString &message, const QString &title, const ChromePainter *painter) {
  QWidget *owner = OwnerOfNextBox();
  QPointer<Box> box = new Box(message, title, owner);
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  if (AnyWindowOnTop()) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box->Chrome()->SetChromePainter(painter);
  const bool accepted = box->exec() == QDialog::Accepted;
  delete box.data();
  return accepted;
}

}  // namespace

void WidgetDialogService::ShowNotice(const QString &message, const QString &title) {
  RunBox<NoticeBox>(message, title, painter_);
}

bool WidgetDialogService::AskConfirm(const QString &message, const QString &title) {
  return RunBox<ConfirmBox>(message, title, painter_);
}

}  // namespace quellora
