#pragma once

#include "common/DateTime.h"

#include <QString>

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

// The title a note without one gets: the first 50 GBK bytes of its content, never half a
// character.
QString TitleFromContent(const QString &content);

// The notebook's work on its file, through the program's notebook connection and cursor. Every
// value is bound, so titles, contents and search texts may hold any character. Failures answer
// empty lists, nullopt or false.
class NotebookStore {
 public:
  NotebookStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock);

  // Every note, by date.
  std::vector<NoteRow> LoadNoteList();
  // The notes whose title contains `text`, by title.
  std::vector<NoteRow> SearchNotes(const QString &text);

  std::optional<Note> ReadNote(qint64 id);
  // Stores a new note with the current time; answers its row as stored.
  std::optional<NoteRow> AddNote(const Note &note);
  // Rewrites note `note.id`; answers its row as stored, nullopt when it is gone or the write
  // failed.
  std::optional<NoteRow> ChangeNote(const Note &note);
  bool DeleteNote(qint64 id);

 private:
  std::vector<NoteRow> ReadRows();
  bool WriteCurrent(const Note &note);
  std::optional<NoteRow> RowById(qint64 id);

  DbConnection &connection_;
  DbRecordset &rs_;
  const Clock &clock_;
};

}  // namespace quellora
