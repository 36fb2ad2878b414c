#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace quellora {

class AutomaticShutdown;
class DialogService;
class GraphicButton;
class GraphicCheckBox;
class Uptime;

// The two rows of the settings page that switch the automatic actions: the shut-down a time after
// the computer started, with the computer's running time beside it, and the action after a time
// without input, with its list of actions. The settings page places them.
class AutoShutdownRows : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 56;

  // All three must outlive the rows.
  AutoShutdownRows(AutomaticShutdown &automatic, const Uptime &uptime, DialogService &dialogs,
                   QWidget *parent = nullptr);

  // Writes the computer's running time into 启动时间标签; 启动时间时钟 does it each second while
  // the rows show.
  void ShowRunningTime();

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  void ClickUptimeBox();
  void ClickIdleBox();
  void DropActions();
  void ChooseAction(int index);
  void SetUp();

  AutomaticShutdown &automatic_;
  const Uptime &uptime_;
  DialogService &dialogs_;
  GraphicCheckBox *uptimeBox_;
  QLineEdit *uptimeHours_;
  QLineEdit *uptimeMinutes_;
  QLabel *runningTime_;
  QTimer *runningTimer_;
  GraphicCheckBox *idleBox_;
  QLineEdit *idleHours_;
  QLineEdit *idleMinutes_;
  QLineEdit *actionFace_;
  GraphicButton *dropButton_;
  QComboBox *actions_;
};

}  // namespace quellora
