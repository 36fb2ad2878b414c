/*
 * Adds to the notebook page fixture a way to insert a record straight into the jsbsj table, read
 * the titles the list shows, and find the content editor.
 */
#pragma once

#include "DataPageFixture.h"
#include "notebook/NotebookPage.h"

#include <QPlainTextEdit>

namespace quellora::test {

// The notebook page over a fresh notebook file (see DataPageFixture).
class NotebookFixture : public DataPageFixture<NotebookPage, NotebookStore, DataSet::Notebook> {
 protected:
  // Every inserted record has the type 普通记事; the new row's id comes from LastInsertId.
  qint64 Insert(const QString &title, DateTime date, const QString &content = QStringLiteral("x")) {
    EXPECT_TRUE(connection.Execute(
        QStringLiteral("insert into jsbsj (bt, nr, jsdate, lx) values (?, ?, ?, '普通记事')"),
        {title, content, date.Value()}));
    return connection.LastInsertId();
  }

  QStringList Titles() const {
    QStringList titles;
    for (int i = 0; i < page->List()->topLevelItemCount(); ++i) {
      // Titles are read from column 2 of each top-level row.
      titles << page->List()->topLevelItem(i)->text(2);
    }
    return titles;
  }

  QPlainTextEdit *Content() {
    return FindControl<QPlainTextEdit>(host.get(), QStringLiteral("记事框"));
  }
};

}  // namespace quellora::test
