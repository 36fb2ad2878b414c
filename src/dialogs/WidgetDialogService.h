#pragma once

#include "dialogs/DialogService.h"

namespace quellora {

class ChromePainter;

// The dialog service of the running program: real modal NoticeBox and ConfirmBox windows.
class WidgetDialogService : public DialogService {
 public:
  void ShowNotice(const QString &message, const QString &title = QString()) override;
  bool AskConfirm(const QString &message, const QString &title = QString()) override;

  // The look of the boxes opened from now on (the skin's painter, or null for the built-in one).
  void SetChromePainter(const ChromePainter *painter) { painter_ = painter; }

 private:
  const ChromePainter *painter_ = nullptr;
};

}  // namespace quellora
