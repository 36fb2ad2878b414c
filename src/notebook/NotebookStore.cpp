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
const QString kListColumns = QStringLiteral("select id, jsdate, bt from jsbsj ");

}  // namespace

QString TitleFromContent(const QString &content) { return GbkCut(content, kTitleFromContentBytes); }

NotebookStore::NotebookStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock)
    : connection_(connection), rs_(recordset), clock_(clock) {}

std::vector<NoteRow> NotebookStore::ReadRows() {
  std::vector<NoteRow> rows;
  const int count = rs_.RecordCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    rows.push_back({rs_.GetInt64("id"),
                    FormatDateTime(rs_.GetDateTime("jsdate"), DateTimeFormat::ChineseDate),
                    rs_.GetText("bt")});
    rs_.MoveNext();
  }
  return rows;
}

std::vector<NoteRow> NotebookStore::LoadNoteList() {
  rs_.OpenSql(kListColumns + QStringLiteral("order by jsdate, id"));
  return ReadRows();
}

std::vector<NoteRow> NotebookStore::SearchNotes(const QString &text) {
  rs_.OpenSql(kListColumns + QStringLiteral("where bt like ? escape '\\' order by id"),
              {LikeContains(text)});
  std::vector<NoteRow> rows = ReadRows();
  // By title in the reading order of Chinese; notes of the same title by age.
  SortByChineseText(rows, [](const NoteRow &row) { return row.title; });
  return rows;
}

std::optional<Note> NotebookStore::ReadNote(qint64 id) {
  rs_.OpenSql(QStringLiteral("select * from jsbsj where id = ?"), {id});
  if (rs_.RecordCount() < 1) return std::nullopt;
  return Note{id, rs_.GetText("bt"), rs_.GetText("nr"), rs_.GetDateTime("jsdate")};
}

bool NotebookStore::WriteCurrent(const Note &note) {
  return rs_.SetText("bt", note.title) && rs_.SetText("nr", note.content) &&
         rs_.SetText("lx", QStringLiteral("普通记事")) &&
         rs_.SetDateTime("jsdate", note.date.DatePart()) &&
         rs_.SetDateTime("gxdate", clock_.Now()) && rs_.Update();
}

std::optional<NoteRow> NotebookStore::RowById(qint64 id) {
  rs_.OpenSql(kListColumns + QStringLiteral("where id = ?"), {id});
  std::vector<NoteRow> rows = ReadRows();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

std::optional<NoteRow> NotebookStore::AddNote(const Note &note) {
  // An empty result is enough to insert through: AddNew needs the table's columns, not its rows.
  if (!rs_.OpenSql(QStringLiteral("select * from jsbsj where id is null"))) return std::nullopt;
  if (!rs_.AddNew() || !WriteCurrent(note)) {
    rs_.CancelUpdate();
    return std::nullopt;
  }
  return RowById(rs_.LastInsertId());
}

std::optional<NoteRow> NotebookStore::ChangeNote(const Note &note) {
  rs_.OpenSql(QStringLiteral("select * from jsbsj where id = ?"), {note.id});
  if (rs_.RecordCount() < 1) return std::nullopt;
  if (!WriteCurrent(note)) {
    rs_.CancelUpdate();
    return std::nullopt;
  }
  return RowById(note.id);
}

bool NotebookStore::DeleteNote(qint64 id) {
  return connection_.Execute(QStringLiteral("delete from jsbsj where id = ?"), {id});
}

}  // namespace quellora
