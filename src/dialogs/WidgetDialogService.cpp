#include "dialogs/WidgetDialogService.h"

#include "dialogs/ConfirmBox.h"
#include "dialogs/NoticeBox.h"
#include "widgets/WindowChrome.h"

namespace quellora {

void WidgetDialogService::ShowNotice(const QString &message, const QString &title) {
  NoticeBox box(message, title);
  box.Chrome()->SetChromePainter(painter_);
  box.exec();
}

bool WidgetDialogService::AskConfirm(const QString &message, const QString &title) {
  ConfirmBox box(message, title);
  box.Chrome()->SetChromePainter(painter_);
  box.exec();
  return box.ConfirmResult();
}

}  // namespace quellora
