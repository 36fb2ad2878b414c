#pragma once

#include "notebook/NotebookStore.h"
#include "widgets/PageFrameWidget.h"
#include "widgets/PageParts.h"

#include <memory>

class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellora {

class Clock;
class DialogService;
class GraphicButton;

// The note editor 添加记事框: the date boxes, the title and the content. It lies over the list
// page and is shown and hidden by it.
class NoteEditorPage : public PageFrameWidget {
  Q_OBJECT
 public:
  NoteEditorPage(const Clock &clock, QWidget *parent);

  DateBoxTrio &Dates() { return *dates_; }
  LimitedTextBox *TitleBox() const { return title_; }
  QPlainTextEdit *ContentBox() const { return content_; }
  void ClearText();

 signals:
  void SaveRequested();
  void CancelRequested();

 private:
  LimitedTextBox *title_;
  QPlainTextEdit *content_;
  std::unique_ptr<DateBoxTrio> dates_;
};

// The notebook's list page 记事本框 with its search row; it drives the editor page too.
class NotebookPage : public PageFrameWidget {
  Q_OBJECT
 public:
  // The editor page is made beside this page, with the same parent.
  NotebookPage(NotebookStore &store, DialogService &dialogs, const Clock &clock, QWidget *parent);

  NoteEditorPage *Editor() const { return editor_; }
  QTreeWidget *List() const { return list_; }

  // Showing the page from the navigation: the list loaded afresh, the boxes emptied, the focus
  // in the search box.
  void Open();
  void LoadNoteList();
  void SearchNotes();
  void AddNote();
  void OpenNoteForEdit();
  void SaveNote();
  void DeleteNote();
  void CancelEdit();

 signals:
  // The caption of the main window (项目标签) for what is shown now.
  void CaptionChanged(const QString &caption);

 private:
  void FillList(const NoteRows &rows);
  // The rows read, or nothing after telling that the read failed.
  const NoteRows *ReadOrTell(const std::optional<NoteRows> &rows);
  QTreeWidgetItem *AppendRow(const NoteRow &row);
  void WriteRow(QTreeWidgetItem *item, const NoteRow &row);
  QTreeWidgetItem *SelectedRow() const;
  void ShowEditor(const QString &caption);
  void CloseEditor();

  NotebookStore &store_;
  DialogService &dialogs_;
  const Clock &clock_;
  NoteEditorPage *editor_;
  QTreeWidget *list_;
  LimitedTextBox *search_;
  qint64 currentNoteId_ = 0;
  int currentNoteRow_ = -1;
};

}  // namespace quellora
