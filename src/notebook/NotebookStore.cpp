#include "notebook/NotebookStore.h"

#include "common/Clock.h"
#include "common/Gbk.h"
#include "common/TextOrder.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/SqlSupport.h"

namespace quellora {
namespace {

constexpr int kTitleFromContentBytes = 50;

// The columns of jsbsj the store reads and writes from a Note, each with the member that holds
// it: a text or a date (stored at 00:00:00). The list shows the listed ones; the editor's
// writes, the read of one note and the list's select are all made from this one table.
struct NoteColumn {
  const char *name;
  QString Note::*text = nullptr;
  DateTime Note::*date = nullptr;
  bool listed = false;
};
const NoteColumn kColumns[] = {
    {"bt", &Note::title, nullptr, true},
    {"nr", &Note::content, nullptr, false},
    {"jsdate", nullptr, &Note::date, true},
};

// "select id, <the listed columns> from jsbsj ", for a condition and an order to follow.
const QString &ListSelect() {
  static const QString select = [] {
    QString text = QStringLiteral("select id");
    for (const NoteColumn &column : kColumns) {
      if (column.listed) text += QStringLiteral(", ") + QLatin1String(column.name);
    }
    return text + QStringLiteral(" from jsbsj ");
  }();
  return select;
}

// A list row of the cursor's current row: the date as the list writes it.
NoteRow RowOf(const DbRecordset &recordset) {
  NoteRow row;
  row.id = recordset.GetInt64("id");
  for (const NoteColumn &column : kColumns) {
    if (!column.listed) continue;
    if (column.date) {
      row.date = FormatDateTime(recordset.GetDateTime(column.name), DateTimeFormat::ChineseDate);
    } else {
      row.title = recordset.GetText(column.name);
    }
  }
  return row;
}

}  // namespace

QString TitleFromContent(const QString &content) { return GbkCut(content, kTitleFromContentBytes); }

NotebookStore::NotebookStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock)
    : connection_(connection), recordset_(recordset), clock_(clock) {}

std::optional<NoteRows> NotebookStore::ListWhere(const QString &rest, const QVariantList &params) {
  if (!recordset_.OpenSql(ListSelect() + rest, params)) return std::nullopt;
  NoteRows rows;
  const int count = recordset_.RecordCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows.push_back(RowOf(recordset_));
    recordset_.MoveNext();
  }
  return rows;
}

std::optional<NoteRows> NotebookStore::LoadNoteList() {
  return ListWhere(QStringLiteral("order by jsdate, id"));
}

std::optional<NoteRows> NotebookStore::SearchNotes(const QString &text) {
  std::optional<NoteRows> rows =
      ListWhere(QStringLiteral("where bt like ? escape '\\' order by id"), {LikeContains(text)});
  // By title in the reading order of Chinese; notes of the same title by age.
  if (rows) SortByChineseText(*rows, [](const NoteRow &row) { return row.title; });
  return rows;
}

std::optional<Note> NotebookStore::ReadNote(qint64 id) {
  if (!recordset_.OpenSql(QStringLiteral("select * from jsbsj where id = ?"), {id}) ||
      recordset_.RecordCount() < 1) {
    return std::nullopt;
  }
  Note note;
  note.id = id;
  for (const NoteColumn &column : kColumns) {
    if (column.date) {
      note.*column.date = recordset_.GetDateTime(column.name);
    } else {
      note.*column.text = recordset_.GetText(column.name);
    }
  }
  return note;
}

bool NotebookStore::WriteCurrent(const Note &note) {
  for (const NoteColumn &column : kColumns) {
    const bool written = column.date
                             ? recordset_.SetDateTime(column.name, (note.*column.date).DatePart())
                             : recordset_.SetText(column.name, note.*column.text);
    if (!written) return false;
  }
  return recordset_.SetText("lx", QStringLiteral("普通记事")) &&
         recordset_.SetDateTime("gxdate", clock_.Now()) && recordset_.Update();
}

std::optional<NoteRow> NotebookStore::RowById(qint64 id) {
  const std::optional<NoteRows> rows = ListWhere(QStringLiteral("where id = ?"), {id});
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front();
}

std::optional<NoteRow> NotebookStore::AddNote(const Note &note) {
  // An empty result is enough to insert through: AddNew needs the table's columns, not its rows.
  if (!recordset_.OpenSql(QStringLiteral("select * from jsbsj where id is null")))
    return std::nullopt;
  if (!recordset_.AddNew() || !WriteCurrent(note)) {
    recordset_.CancelUpdate();
    return std::nullopt;
  }
  return RowById(recordset_.LastInsertId());
}

std::optional<NoteRow> NotebookStore::ChangeNote(const Note &note) {
  if (!recordset_.OpenSql(QStringLiteral("select * from jsbsj where id = ?"), {note.id}) ||
      recordset_.RecordCount() < 1) {
    return std::nullopt;
  }
  if (!WriteCurrent(note)) {
    recordset_.CancelUpdate();
    return std::nullopt;
  }
  return RowById(note.id);
}

bool NotebookStore::DeleteNote(qint64 id) {
  return connection_.Execute(QStringLiteral("delete from jsbsj where id = ?"), {id});
}

}  // namespace quellora
