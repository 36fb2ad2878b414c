#pragma once

#include "Controls.h"
#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "common/Clock.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quellora::test {

// A page of the notebook or the address book over a fresh file of its data set, a recording
// dialog service and a clock that stands still on 2026-11-15 10:00:00; the page is shown in an
// active host window of the main window's page size.
template <class Page, class Store, DataSet kSet>
class DataPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const bool notebook = kSet == DataSet::Notebook;
    const QString path =
        FreshFolder(notebook ? QStringLiteral("notebook") : QStringLiteral("contacts")) +
        (notebook ? QStringLiteral("/jsb.dat") : QStringLiteral("/txl.dat"));
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(kSet, path, PasswordDigest(QStringLiteral("907381")), &error))
        << error.toStdString();
    ASSERT_TRUE(connection.OpenAccessFile(path));
    ASSERT_TRUE(recordset.Attach(connection));
    host = std::make_unique<QWidget>();
    host->resize(461, 300);
    page = new Page(store, dialogs, clock, host.get());
    host->show();
    page->show();
    // Focus moves only inside the active window.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  }

  void Select(int row) { page->List()->setCurrentItem(page->List()->topLevelItem(row)); }

  void Click(const char *name) {
    auto *button = FindControl<QAbstractButton>(host.get(), QString::fromUtf8(name));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QLineEdit *Box(const char *name) {
    return FindControl<QLineEdit>(host.get(), QString::fromUtf8(name));
  }

  ManualClock clock{DateTime::FromParts(2026, 11, 15, 10, 0, 0)};
  DbConnection connection;
  DbRecordset recordset;
  Store store{connection, recordset, clock};
  RecordingDialogService dialogs;
  std::unique_ptr<QWidget> host;
  Page *page = nullptr;
};

}  // namespace quellora::test
