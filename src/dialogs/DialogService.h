#pragma once

#include <QString>

namespace quellora {

inline const QString kDefaultNoticeTitle = QStringLiteral("提示");
inline const QString kDefaultConfirmTitle = QStringLiteral("询问：");

// Every message to the user and every yes/no question goes through one service, so that tests can
// replace the modal windows with a recorder that answers from a script.
class DialogService {
 public:
  virtual ~DialogService() = default;

  // Shows `message` modally and returns when the user closed it. An empty title means "提示".
  virtual void ShowNotice(const QString &message, const QString &title = QString()) = 0;

  // Asks `message` modally; true when the user confirmed. An empty title means "询问：".
  virtual bool AskConfirm(const QString &message, const QString &title = QString()) = 0;
};

}  // namespace quellora
