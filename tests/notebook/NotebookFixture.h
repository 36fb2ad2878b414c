/*
 * Sets up NotebookPage tests. SetUp writes a notebook template into a fresh folder, opens it on
 * the fixture's connection and recordset, and puts the page inside a sized, active host window.
 * The store is built from the connection, recordset and clock, so those members must stay declared
 * above it. The helpers insert rows straight through the connection, read titles from column 2 of
 * the page's list, select rows, and find or click controls by object name.
 */
#pragma once

#include "Controls.h"
#include "RecordingDialogService.h"
#include "TestEnvironment.h"
#include "common/Clock.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"
#include "notebook/NotebookPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quellora::test {

// A notebook page over a fresh notebook file, a recording dialog service and a clock that
// stands still on 2026-11-15 10:00:00.
class NotebookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString path = FreshFolder(QStringLiteral("notebook")) + QStringLiteral("/jsb.dat");
    QString error;
    ASSERT_TRUE(WriteDatabaseTemplate(DataSet::Notebook, path,
                                      PasswordDigest(QStringLiteral("907381")), &error))
        << error.toStdString();
    ASSERT_TRUE(connection.OpenAccessFile(path));
    ASSERT_TRUE(recordset.Attach(connection));
    host = std::make_unique<QWidget>();
    host->resize(461, 300);
    // The page is parented to host, so deleting host deletes the page; the raw pointer never owns
    // it.
    page = new NotebookPage(store, dialogs, clock, host.get());
    host->show();
    page->show();
    // Focus moves only inside the active window.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  }

  // Inserts bypass the page, so the list shows them only after the page reloads.
  qint64 Insert(const QString &title, DateTime date, const QString &content = QStringLiteral("x")) {
    EXPECT_TRUE(connection.Execute(
        QStringLiteral("insert into jsbsj (bt, nr, jsdate, lx) values (?, ?, ?, '普通记事')"),
        {title, content, date.Value()}));
    return connection.LastInsertId();
  }

  QStringList Titles() const {
    QStringList titles;
    for (int i = 0; i < page->List()->topLevelItemCount(); ++i) {
      titles << page->List()->topLevelItem(i)->text(2);
    }
    return titles;
  }

  // An out-of-range row gives a null item, which clears the current item.
  void Select(int row) { page->List()->setCurrentItem(page->List()->topLevelItem(row)); }

  void Click(const char *name) {
    auto *button = FindControl<QAbstractButton>(host.get(), QString::fromUtf8(name));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  QLineEdit *Box(const char *name) {
    return FindControl<QLineEdit>(host.get(), QString::fromUtf8(name));
  }
  QPlainTextEdit *Content() {
    return FindControl<QPlainTextEdit>(host.get(), QStringLiteral("记事框"));
  }

  ManualClock clock{DateTime::FromParts(2026, 11, 15, 10, 0, 0)};
  DbConnection connection;
  DbRecordset recordset;
  NotebookStore store{connection, recordset, clock};
  RecordingDialogService dialogs;
  // Declared after the store, dialogs and clock, so it is destroyed first and takes the page with
  // it before anything the page refers to.
  std::unique_ptr<QWidget> host;
  NotebookPage *page = nullptr;
};

}  // namespace quellora::test
