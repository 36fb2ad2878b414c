/*
 * Drives three pieces through their named controls: the old-data conversion page, the backup and
 * restore panel, and the Qt file dialogs. Each fixture builds its collaborators in declaration
 * order, clock and FileDataSets first, so the conversion or backup object can take references to
 * them, with the page or panel built last. Dialog answers are queued before each click because the
 * recording dialog service and the scripted file dialogs hand them out in order. The conversion
 * tests place old-format files in the home folder before DetectOldData decides which frames to
 * show. The panel test backs up the notebook, changes the live digest, and restores with the old
 * backup password.
 */
#include "Controls.h"
#include "MaintenanceFixture.h"
#include "ModalAnswer.h"
#include "TestCalendars.h"
#include "dialogs/QtFileDialogs.h"
#include "lunar/LunarCalendar.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/BackupRestorePanel.h"
#include "maintenance/ConversionPage.h"
#include "reminders/ReminderStore.h"
#include "widgets/GraphicButton.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace quellora::test {
namespace {

// Uses click() rather than mouse events, so the page does not need to be visible.
void Click(QWidget *parent, const char *name) {
  FindEnabledControl<QAbstractButton>(parent, QString::fromUtf8(name))->click();
}

class ConversionPageTest : public ::testing::Test {
 protected:
  ConversionPageTest()
      : clock(DateTime::FromParts(2010, 3, 8, 9, 30, 0)),
        sets(PasswordDigest(QStringLiteral("907381"))),
        store(clock, CalendarsOf(calendar)),
        conversion(sets.paths.home, store, shared, calendar, clock, sets, dialogs, fileDialogs),
        page(conversion, dialogs, nullptr) {
    // The lambda opens the store at the path it is given and loads it, and returns true only if
    // both succeed. The test expects an empty result.
    EXPECT_TRUE(
        OpenDatabasesAtStartup(
            sets.paths, QString(),
            [&](const QString &path) { return store.Open(QString(), path) && store.Load(); },
            shared)
            .isEmpty());
  }
  // Writes the file straight into the home folder; the default content is the three bytes "old".
  void PlaceOld(const char *name, const QByteArray &bytes = "old") {
    WriteBytes(sets.paths.home + QLatin1Char('/') + QLatin1String(name), bytes);
  }
  // isHidden reflects the frame's own hide state even though the page is never shown, whereas
  // isVisible would be false for every frame.
  bool Shown(const char *frame) {
    return !FindControl(&page, QString::fromUtf8(frame))->isHidden();
  }

  ManualClock clock;
  FileDataSets sets;
  LunarCalendar calendar;
  ReminderStore store;
  SharedDatabases shared;
  RecordingDialogService dialogs;
  ScriptedFileDialogs fileDialogs;
  OldDataConversion conversion;
  ConversionPage page;
};

TEST_F(ConversionPageTest, OnlyTheNotebookFrameShowsAndConvertingItOpensTheList) {
  // Only notebook files are placed, so only the notebook frame should appear.
  PlaceOld("ksjs.edb");
  // A header line plus one data line, which should become the single row "note".
  PlaceOld("ksjs.csv", "内容\nnote\n");
  QSignalSpy list(&page, &ConversionPage::ListPageRequested);
  ASSERT_TRUE(page.DetectOldData(sets.paths.home));
  EXPECT_FALSE(Shown("恢复旧版提醒数据框"));
  EXPECT_FALSE(Shown("恢复旧版通讯录数据框"));
  EXPECT_TRUE(Shown("恢复旧版记事本数据框"));
  EXPECT_TRUE(FindControl<QLabel>(&page, QStringLiteral("提示状态标签"))->isHidden());

  // Two yes answers are queued ahead of the click that uses them.
  dialogs.QueueAnswer(true);
  dialogs.QueueAnswer(true);
  Click(&page, "记事本恢复按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("转换记事本数据成功！")});
  EXPECT_EQ(list.count(), 1);
  EXPECT_FALSE(Shown("恢复旧版记事本数据框"));
  EXPECT_EQ(sets.Rows(DataSet::Notebook), QStringList{QStringLiteral("note")});
}

TEST_F(ConversionPageTest, WithAllThreeTheListWaitsForTheLastFrameAndAButtonWaitsWhileConverting) {
  PlaceOld("txwj.ctx");
  PlaceOld("txlsj.edb");
  PlaceOld("ksjs.edb");
  QSignalSpy list(&page, &ConversionPage::ListPageRequested);
  ASSERT_TRUE(page.DetectOldData(sets.paths.home));
  dialogs.QueueAnswer(true);
  dialogs.QueueAnswer(true);
  // Declining the notebook still leaves two frames, so the list page must not be requested yet.
  Click(&page, "不转换记事本按钮");
  EXPECT_FALSE(Shown("恢复旧版记事本数据框"));
  EXPECT_TRUE(Shown("恢复旧版提醒数据框"));
  EXPECT_TRUE(Shown("恢复旧版通讯录数据框"));
  EXPECT_EQ(list.count(), 0);

  // While converting, every button tried below must answer with the busy notice and ask nothing.
  // Clear makes sure only those three notices are counted.
  page.SetConverting(true);
  dialogs.Clear();
  for (const char *name : {"提醒备份按钮1", "提醒恢复按钮1", "不转换通讯录按钮"}) {
    Click(&page, name);
  }
  EXPECT_EQ(dialogs.Notices(), QStringList(3, QStringLiteral("正在转换中，请稍候！")));
  EXPECT_TRUE(dialogs.Questions().isEmpty());
  page.SetConverting(false);

  // Four yes answers cover the two decline clicks. The list is requested once, when the last frame
  // goes.
  for (int i = 0; i < 4; ++i) dialogs.QueueAnswer(true);
  Click(&page, "不转换提醒按钮");
  Click(&page, "不转换通讯录按钮");
  EXPECT_EQ(list.count(), 1);
}

class BackupRestorePanelTest : public ::testing::Test {
 protected:
  BackupRestorePanelTest()
      : clock(DateTime::FromParts(2010, 3, 8, 9, 30, 0)),
        sets(PasswordDigest(QStringLiteral("old"))),
        maintenance(sets, dialogs, fileDialogs, clock),
        panel(maintenance, nullptr) {
    panel.show();
  }

  ManualClock clock;
  FileDataSets sets;
  RecordingDialogService dialogs;
  ScriptedFileDialogs fileDialogs;
  BackupRestore maintenance;
  BackupRestorePanel panel;
};

TEST_F(BackupRestorePanelTest, TheBarAsksForTheBackupPasswordAndGoesWithTheRestore) {
  const QString backup = FreshFolder(QStringLiteral("b")) + QStringLiteral("/n.JSBBAK");
  // The queued path answers the save dialog opened by the backup button.
  fileDialogs.Queue(backup);
  Click(&panel, "记事本备份按钮");
  ASSERT_TRUE(QFileInfo::exists(backup));
  // Giving every live set a new digest makes the backup's password differ from the current one.
  for (const DataSet set : FileDataSets::kSets) {
    ASSERT_TRUE(WriteLockDigest(sets.Recordset(set), PasswordDigest(QStringLiteral("new"))));
  }
  auto *bar = FindControl<QFrame>(&panel, QStringLiteral("备份密码验证框"));
  auto *box = FindControl<QLineEdit>(&panel, QStringLiteral("备份密码框"));
  EXPECT_TRUE(bar->isHidden());

  // The queue order matches the restore flow: confirm, choose the backup file, confirm again.
  const auto restore = [&] {
    dialogs.QueueAnswer(true);
    fileDialogs.Queue(backup);
    dialogs.QueueAnswer(true);
    Click(&panel, "记事本恢复按钮");
  };
  restore();
  ASSERT_FALSE(bar->isHidden());
  EXPECT_EQ(FindControl<QLabel>(bar, QStringLiteral("密码说明标签"))->text(),
            QStringLiteral("记事本备份数据库密码："));
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);

  // A page switch drops the waiting restore with its working copy.
  panel.ForgetPendingRestore();
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(maintenance.PendingRestoreSet().has_value());
  // No working copy of the notebook may remain in the data folder.
  EXPECT_FALSE(QFileInfo::exists(sets.paths.dataDir + QStringLiteral("/jsb1.dat")));

  restore();
  dialogs.Clear();
  // A wrong password gives one notice, keeps the bar open and leaves the typed text in place.
  QTest::keyClicks(box, QStringLiteral("wrong"));
  QTest::mouseClick(FindControl(bar, QStringLiteral("备份密码确定标签")), Qt::LeftButton);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("记事本备份数据库密码错误！")});
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(box->text(), QStringLiteral("wrong"));

  box->setText(QStringLiteral("old"));
  // Return accepts the bar just as the confirm label does.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(dialogs.Notices().last(), QStringLiteral("恢复记事本数据成功！"));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(box->text().isEmpty());
  // After the restore the live notebook still carries the current digest, not the backup's.
  EXPECT_EQ(sets.LiveDigest(DataSet::Notebook), PasswordDigest(QStringLiteral("new")));
}

TEST(QtFileDialogsTest, TheSaveDialogSuggestsTheNameAndAddsTheExtension) {
  const QString folder = FreshFolder(QStringLiteral("dialog"));
  QtFileDialogs dialogs;
  QString seenName;
  QStringList seenFilters;
  // The callback checks that the modal box is a QFileDialog, records its object name and filters,
  // points it at the fresh folder and accepts it.
  const ModalAnswer answer(QStringLiteral("the save dialog"), [&](QWidget *box) {
    auto *dialog = qobject_cast<QFileDialog *>(box);
    ASSERT_NE(dialog, nullptr) << box->metaObject()->className();
    seenName = dialog->objectName();
    seenFilters = dialog->nameFilters();
    dialog->setDirectory(folder);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  const std::optional<QString> chosen = dialogs.ChooseSaveFile(
      FileDialogRequest{QStringLiteral("备份对话框"), QStringLiteral("提醒备份文件(*.TXBAK)"),
                        QStringLiteral("TXBAK"), QStringLiteral("提醒备份(2010-03-08)")});
  EXPECT_EQ(seenName, QStringLiteral("备份对话框"));
  EXPECT_EQ(seenFilters, QStringList{QStringLiteral("提醒备份文件(*.TXBAK)")});
  ASSERT_TRUE(chosen.has_value());
  // The suggested name comes back with the default extension appended.
  EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("提醒备份(2010-03-08).TXBAK"));
}

}  // namespace
}  // namespace quellora::test
