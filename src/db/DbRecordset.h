#pragma once

#include "common/DateTime.h"
#include "db/TextPool.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace quellora {

class DbConnection;

namespace detail {
struct DbSession;
}

// A column of the current result, by name (case-insensitive) or by 0-based position. The name
// wins when both are given.
class DbField {
 public:
  DbField(int position) : position_(position) {}  // NOLINT(google-explicit-constructor)
  DbField(const char *name) : utf8_(name) {}      // NOLINT(google-explicit-constructor)
  DbField(const QString &name) : name_(name) {}   // NOLINT(google-explicit-constructor)
  DbField(QLatin1String name) : name_(name) {}    // NOLINT(google-explicit-constructor)
  DbField(const QString &name, int position) : name_(name), position_(position) {}

  // The name as given ("" when addressed by position).
  QString Name() const { return utf8_ != nullptr ? QString::fromUtf8(utf8_) : name_; }
  bool HasName() const { return utf8_ != nullptr || !name_.isEmpty(); }
  const char *Utf8Name() const { return utf8_; }
  const QString &StringName() const { return name_; }
  int Position() const { return position_; }

 private:
  const char *utf8_ = nullptr;  // a literal name, looked up without allocating
  QString name_;
  int position_ = -1;
};

enum class DbFieldType {
  Unknown,
  Integer,
  Double,
  DateTime,
  Boolean,
  Text,  // bounded text, TEXT(n)
  Memo,  // unbounded text
  Bytes,
};

// A cursor over the rows of one query. OpenSql reads the whole result into memory, so the
// current row is the first row straight away, RecordCount is exact and the rows can be walked
// both ways. When the columns come from one table and include its key (`id`), the rows are
// updatable: the field writers followed by Update write the row back, and AddNew, writers,
// Update insert a new row. Reading a field of a closed or empty result gives "", 0, false or
// the zero DateTime, never an error.
class DbRecordset {
 public:
  DbRecordset();
  ~DbRecordset();
  DbRecordset(const DbRecordset &) = delete;
  DbRecordset &operator=(const DbRecordset &) = delete;

  // Later opens run on this connection. The recordset never owns it; when the connection is
  // destroyed the recordset behaves as unattached.
  bool Attach(DbConnection &connection);
  DbConnection *Connection() const;

  // kind 1: source is an SQL statement; any other kind: source is a table name.
  bool Open(const QString &source, int kind = 1);
  // Closes the previous result first, so a failed open leaves the recordset closed. A
  // statement that returns no columns is run and leaves the recordset closed (false).
  bool OpenSql(const QString &sql);
  bool OpenSql(const QString &sql, const QVariantList &params);
  bool OpenOrdered(const QString &table, const QString &orderBy);
  bool OpenWhere(const QString &table, const QString &condition,
                 const QVariantList &params = QVariantList());
  // Runs the last statement again with the same values.
  bool Requery();
  bool Close();
  bool IsOpen() const;

  // Starts a new row that becomes the current row; Update inserts it.
  [[nodiscard]] bool AddNew();
  // Writes the new or changed current row. True with nothing to write.
  [[nodiscard]] bool Update();
  // Drops the changes made to the current row since the last Update.
  void CancelUpdate();
  bool IsEditing() const;
  // Deletes the current row from its table; a following MoveNext lands on the row after it.
  [[nodiscard]] bool DeleteCurrent(int affect = 1);

  [[nodiscard]] bool SetText(const DbField &field, const QString &value);
  [[nodiscard]] bool SetDouble(const DbField &field, double value);
  [[nodiscard]] bool SetFloat(const DbField &field, float value);
  [[nodiscard]] bool SetInt(const DbField &field, int value);
  [[nodiscard]] bool SetInt64(const DbField &field, qint64 value);
  [[nodiscard]] bool SetBool(const DbField &field, bool value);
  [[nodiscard]] bool SetDateTime(const DbField &field, DateTime value);
  [[nodiscard]] bool SetBytes(const DbField &field, const QByteArray &value);
  [[nodiscard]] bool SetNull(const DbField &field);

  QString GetText(const DbField &field) const;
  double GetDouble(const DbField &field) const;
  float GetFloat(const DbField &field) const;
  // Truncates toward zero; 0 for Null or text that is not a number.
  int GetInt(const DbField &field) const;
  qint64 GetInt64(const DbField &field) const;
  // True for any non-zero number.
  bool GetBool(const DbField &field) const;
  DateTime GetDateTime(const DbField &field) const;
  QByteArray GetBytes(const DbField &field) const;
  bool IsNull(const DbField &field) const;

  // Moves with unsaved changes write them first (as the callers' engine did); when that write
  // fails the move fails and the row stays current.
  bool MoveFirst();
  bool MoveLast();
  bool MoveNext();
  bool MovePrevious();
  bool Move(int rows);

  QString FieldName(int position) const;
  int FieldCount() const;
  bool FieldMissing(const DbField &field) const;
  DbFieldType FieldType(const DbField &field) const;
  // The declared length of a TEXT(n) column, 4/8 for numbers, 0 when unbounded or unknown.
  int FieldDefinedSize(const DbField &field) const;
  // The size of the current value: GBK bytes of a text, bytes of a blob, 8 for a number, 0 for
  // Null.
  int FieldActualSize(const DbField &field) const;

  // Evaluates the criteria (an SQL expression over the result's column names, with optional
  // bound values) on the rows from the current one on, forwards (1) or backwards (-1). Found:
  // that row is current. Not found: EOF (forwards) or BOF (backwards). Any other direction
  // gives false.
  bool Find(const QString &criteria, int direction = 1,
            const QVariantList &params = QVariantList());
  // The last Find again, starting one row further.
  bool FindNext();

  int RecordCount() const;
  bool IsBof() const;
  bool IsEof() const;
  // 1-based position of the current row; -1 at BOF/EOF or when closed.
  int AbsolutePosition() const;

  // Rows of a table; -1 when the count cannot be opened. Replaces the current result.
  int CountRows(const QString &table);

  // The rowid of the row inserted by the last successful AddNew/Update (0 when none).
  qint64 LastInsertId() const;
  // The last error of this recordset's connection.
  QString LastErrorText() const;

 private:
  struct Cell {
    enum Kind : quint8 { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    union {
      qint64 i = 0;  // the integer, or the index into texts_/blobs_
      double d;
    };
  };
  struct Column {
    QString name;
    QString declaredType;
    QString originName;  // column of table_ it comes from, "" for an expression
    DbFieldType type = DbFieldType::Unknown;
    int definedSize = 0;
  };

  bool OpenStatement(const QString &sql, const QVariantList &params);
  void Reset();
  int ColumnIndex(const DbField &field) const;
  std::optional<Cell> CurrentCell(const DbField &field) const;
  Cell CellAt(size_t index) const;
  void PutCell(size_t index, const Cell &cell);
  void AppendCell(const Cell &cell);
  bool HasCurrentRow() const;
  [[nodiscard]] bool SetCell(const DbField &field, const Cell &cell);
  bool FlushEdit();
  [[nodiscard]] bool WriteEdit();
  bool ReloadRow(qint64 rowid, std::vector<Cell> &row);
  bool Fail(const QString &message) const;
  bool FindFrom(qint64 start);
  int RowCount() const;
  Cell TextCell(const QString &text);
  QString CellText(const Cell &cell, const Column &column) const;
  double CellDouble(const Cell &cell) const;

  std::weak_ptr<detail::DbSession> session_;
  bool open_ = false;
  QString sql_;
  QVariantList params_;
  std::vector<Column> columns_;
  QHash<QString, int> columnByName_;    // name and lower-case name -> first column of that name
  std::vector<QByteArray> lowerNames_;  // UTF-8, ASCII letters lowered
  QString table_;                       // the table the rows come from, "" when not updatable
  int keyColumn_ = -1;                  // the column holding the table's rowid
  // The values, row-major with columns_.size() per row; kinds and payloads apart, which halves
  // the memory a large result takes.
  std::vector<quint8> kinds_;
  std::vector<qint64> values_;  // the integer, the double's bits, or a texts_/blobs_ index
  std::vector<qint64> rowids_;
  TextPool texts_;
  std::vector<QByteArray> blobs_;
  qint64 position_ = 0;  // -1 = BOF, rows = EOF
  bool afterDelete_ = false;

  bool editing_ = false;
  bool adding_ = false;
  std::vector<Cell> edit_;
  std::vector<bool> dirty_;

  QString findCriteria_;
  QVariantList findParams_;
  int findDirection_ = 1;
  qint64 lastInsertId_ = 0;
  mutable QString lastError_;  // used while no connection is attached
};

}  // namespace quellora
