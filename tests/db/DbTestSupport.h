#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/PasswordDigest.h"
#include "db/DatabaseFiles.h"

#include <QString>

#include <gtest/gtest.h>

namespace quellora::test {

// A new empty database file of the given data set in a fresh folder.
inline QString NewDatabaseFile(DataSet set, const QString &name = QStringLiteral("jsb.dat")) {
  const QString path = FreshFolder(QStringLiteral("db")) + QLatin1Char('/') + name;
  QString error;
  EXPECT_TRUE(WriteDatabaseTemplate(set, path, PasswordDigest(QStringLiteral("907381")), &error))
      << error.toStdString();
  return path;
}

// A connection on a new notebook file with a recordset attached to it.
class NotebookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path = NewDatabaseFile(DataSet::Notebook);
    ASSERT_TRUE(connection.OpenAccessFile(path)) << connection.LastErrorText().toStdString();
    ASSERT_TRUE(rs.Attach(connection));
  }

  // Adds a note and answers its id.
  qint64 AddNote(const QString &title, const QString &content = QString()) {
    EXPECT_TRUE(connection.Execute(QStringLiteral("insert into jsbsj (bt, nr) values (?, ?)"),
                                   {title, content}))
        << connection.LastErrorText().toStdString();
    return connection.LastInsertId();
  }

  QString path;
  DbConnection connection;
  DbRecordset rs;
};

}  // namespace quellora::test
