#pragma once

#include "common/DateTime.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace quellora {

class Clock;
class DbConnection;
class DbRecordset;

// One note of `jsbsj` as the editor shows it.
struct Note {
  qint64 id = 0;
  QString title;
  QString content;
  DateTime date;  // 00:00:00
};

// A row of the note list: the date as "yyyy年MM月dd日" and the title.
struct NoteRow {
  qint64 id = 0;
  QString date;
  QString title;
};
using NoteRows = std::vector<NoteRow>;

// The title a note without one gets: the first 50 GBK bytes of its content, never half a
// character.
QString TitleFromContent(const QString &content);

// The notebook's work on its file, through the program's notebook connection and cursor. Every
// value is bound, so titles, contents and search texts may hold any character. A read that fails
// answers nullopt, never an empty list; a failed write answers nullopt or false.
class NotebookStore {
 public:
  NotebookStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock);

  // Every note, by date.
  std::optional<NoteRows> LoadNoteList();
  // The notes whose title contains `text`, by title.
  std::optional<NoteRows> SearchNotes(const QString &text);

  // Nothing when the note is gone or cannot be read.
  std::optional<Note> ReadNote(qint64 id);
  // Stores a new note with the current time; answers its row as stored.
  [[nodiscard]] std::optional<NoteRow> AddNote(const Note &note);
  // Rewrites note `note.id`; answers its row as stored, nullopt when it is gone or the write
  // failed.
  [[nodiscard]] std::optional<NoteRow> ChangeNote(const Note &note);
  [[nodiscard]] bool DeleteNote(qint64 id);

 private:
  // The list rows of the list's select followed by `rest` (a condition, an order).
  std::optional<NoteRows> ListWhere(const QString &rest, const QVariantList &params = {});
  [[nodiscard]] bool WriteCurrent(const Note &note);
  std::optional<NoteRow> RowById(qint64 id);

  DbConnection &connection_;
  DbRecordset &recordset_;
  const Clock &clock_;
};

}  // namespace quellora
