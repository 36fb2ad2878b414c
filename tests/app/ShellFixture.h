#pragma once

#include "Controls.h"
#include "MemoryLockDigestFiles.h"
#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "app/MainWindow.h"
#include "app/ProgramControl.h"
#include "common/PasswordDigest.h"
#include "reminderui/ReminderListAccess.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <memory>

namespace quellora::test {

// A reminder list whose state each test sets, recording what the commands asked of it.
class ScriptedReminderList : public ReminderListAccess {
 public:
  bool popupOpen = false;
  std::optional<qint64> current;
  int selected = 0;
  QSet<qint64> protectedIds;
  QStringList calls;

  bool PopupOpen() const override { return popupOpen; }
  std::optional<qint64> CurrentReminderId() const override { return current; }
  int SelectedCount() const override { return selected; }
  bool IsPasswordProtected(qint64 id) const override { return protectedIds.contains(id); }
  void RevealCurrentRow() override { calls << QStringLiteral("reveal"); }
  void ResetEditor() override { calls << QStringLiteral("reset"); }
  void LoadIntoEditor(qint64 id) override { calls << QStringLiteral("load %1").arg(id); }
  void DeleteSelected() override { calls << QStringLiteral("delete"); }
};

// Installs no pages into a main window; the given list answers its reminder commands.
class ListOnlyPages final : public MainWindowPages {
 public:
  explicit ListOnlyPages(ReminderListAccess &list) : list_(list) {}
  ReminderListAccess &InstallPages(MainWindow &) override { return list_; }

 private:
  ReminderListAccess &list_;
};

// The program around the window: password settings set by the test, the rest counted.
class RecordingProgram : public ProgramControl {
 public:
  LockFlags flags;
  int ended = 0;
  int hiddenWindowShown = 0;
  int helpOpened = 0;

  LockFlags PasswordFlags() const override { return flags; }
  void EndProgram() override { ++ended; }
  void ShowHiddenMainWindow() override { ++hiddenWindowShown; }
  void OpenHelp() override { ++helpOpened; }
};

// A main window over an in-memory lock, a recording dialog service and a scripted list.
class ShellFixture : public ::testing::Test {
 protected:
  const QString kInitial = QStringLiteral("907381");
  MemoryLockDigestFiles files{PasswordDigest(kInitial)};
  PasswordLock lock{files};
  RecordingDialogService dialogs;
  ScriptedReminderList list;
  ListOnlyPages pages{list};
  RecordingProgram program;
  LockFlags &flags = program.flags;
  const int &ended = program.ended;
  std::unique_ptr<MainWindow> window;

  void SetUp() override {
    window = std::make_unique<MainWindow>(lock, dialogs, pages, program, kInitial);
    window->ChooseFirstPage(FreshFolder(QStringLiteral("home")));
    window->show();
  }

  void Click(const char *name) {
    QTest::mouseClick(FindControl<QAbstractButton>(window.get(), QString::fromUtf8(name)),
                      Qt::LeftButton);
  }

  QLineEdit *Box(const char *name) {
    return FindControl<QLineEdit>(window.get(), QString::fromUtf8(name));
  }

  void EnterPassword(const QString &password) {
    Box("密码框")->setText(password);
    Click("登录按钮");
  }

  // The names of the page frames that are shown.
  QStringList ShownFrames() const {
    QStringList shown;
    for (const char *name :
         {"提醒框", "添加提醒框", "密码登录框", "高级设置框", "通讯录框", "记事本框",
          "添加通讯录框", "添加记事框", "皮肤框", "密码修改框", "转换数据框", "月历框"}) {
      QWidget *frame = window->Frame(QString::fromUtf8(name));
      if (frame != nullptr && !frame->isHidden()) shown << QString::fromUtf8(name);
    }
    return shown;
  }

  QString ShownFrame() const {
    const QStringList shown = ShownFrames();
    return shown.size() == 1 ? shown.first() : shown.join(u'+');
  }

  QString Caption() const {
    return window->findChild<QLabel *>(QStringLiteral("项目标签"))->text();
  }
};

}  // namespace quellora::test
