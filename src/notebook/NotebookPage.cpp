/*
 * Builds the notebook's list page and its editor page. The editor is made as a sibling with the
 * same parent, placed over the list and kept hidden until a note is added or edited. The list page
 * handles the editor's SaveRequested and CancelRequested signals itself. `currentNoteId_` and
 * `currentNoteRow_` record what the editor holds: id 0 means a new note, otherwise they give the
 * stored id and the list row it was opened from. Every read and write goes through NotebookStore,
 * every message goes through DialogService, and CaptionChanged names the view now shown.
 */
#include "notebook/NotebookPage.h"

#include "common/Clock.h"
#include "dialogs/DialogService.h"
#include "widgets/GraphicButton.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace quellora {
namespace {

constexpr int kTitleBytes = 60;
// Each list item carries its note id in column 0 under this role, hidden from view. Every lookup
// by id reads it back from there.
constexpr int kIdRole = Qt::UserRole;

}  // namespace

NoteEditorPage::NoteEditorPage(const Clock &clock, QWidget *parent)
    : PageFrameWidget(QStringLiteral("添加记事框"), parent) {
  HideWhatLiesBelow(this);
  auto *year = LimitedTextBox::Digits(QStringLiteral("记事年框"), this, 4);
  auto *month = LimitedTextBox::Digits(QStringLiteral("记事月框"), this, 2);
  auto *day = LimitedTextBox::Digits(QStringLiteral("记事日框"), this, 2);
  year->setGeometry(306, 14, 42, 20);
  Caption(QStringLiteral("年"), this, QRect(349, 14, 16, 20), Qt::AlignCenter);
  month->setGeometry(366, 14, 26, 20);
  Caption(QStringLiteral("月"), this, QRect(393, 14, 16, 20), Qt::AlignCenter);
  day->setGeometry(410, 14, 26, 20);
  Caption(QStringLiteral("日"), this, QRect(437, 14, 16, 20), Qt::AlignCenter);
  for (LimitedTextBox *box : {year, month, day}) {
    box->setAlignment(Qt::AlignCenter);
    box->SetSelectAllOnRelease(true);
  }
  dates_ = std::make_unique<DateBoxTrio>(year, month, day, clock);

  Caption(QStringLiteral("标题："), this, QRect(8, 42, 52, 20));
  title_ = new LimitedTextBox(QStringLiteral("标题框"), this, kTitleBytes);
  title_->setGeometry(61, 42, 391, 20);

  Caption(QStringLiteral("内容："), this, QRect(8, 68, 52, 20));
  content_ = new QPlainTextEdit(this);
  content_->setObjectName(QStringLiteral("记事框"));
  content_->setGeometry(61, 68, 391, 193);
  // The scroll bar shows only while the text is longer than the box.
  content_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  content_->setTabChangesFocus(true);
  // Return in the title moves the cursor on to the content box.
  connect(title_, &QLineEdit::returnPressed, content_, [this] { content_->setFocus(); });

  auto *ok = TextButton("确定按钮2", "确定图标", "确定", this, QRect(314, 270, 62, 24));
  auto *cancel = TextButton("取消按钮2", "取消图标", "取消", this, QRect(390, 270, 62, 24));
  // The editor's buttons only emit signals; the list page decides what saving and cancelling do.
  connect(ok, &QAbstractButton::clicked, this, &NoteEditorPage::SaveRequested);
  connect(cancel, &QAbstractButton::clicked, this, &NoteEditorPage::CancelRequested);
}

// Empties only the title and content; the date boxes are set afresh each time the editor is
// opened.
void NoteEditorPage::ClearText() {
  title_->clear();
  content_->clear();
}

NotebookPage::NotebookPage(NotebookStore &store, DialogService &dialogs, const Clock &clock,
                           QWidget *parent)
    : PageFrameWidget(QStringLiteral("记事本框"), parent),
      store_(store),
      dialogs_(dialogs),
      clock_(clock) {
  Caption(QStringLiteral("日期"), this, QRect(20, 12, 110, 18), Qt::AlignLeft | Qt::AlignVCenter);
  Caption(QStringLiteral("标题"), this, QRect(130, 12, 320, 18), Qt::AlignLeft | Qt::AlignVCenter);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("记事列表框"));
  list_->setGeometry(1, 31, 458, 242);
  // Column widths: 19 for the icon column, then the date and title columns under the captions
  // above.
  SetUpListControl(list_, {19, 110, 330});
  connect(list_, &QTreeWidget::itemActivated, this, [this] { OpenNoteForEdit(); });

  search_ = AddSearchStrip(this, QStringLiteral("标题："), QStringLiteral("记事本查询框"),
                           {{{"记事_查询按钮", "查询图标", "查询", [this] { SearchNotes(); }},
                             {"记事_添加按钮", "添加图标", "添加", [this] { AddNote(); }},
                             {"记事_修改按钮", "修改图标", "修改", [this] { OpenNoteForEdit(); }},
                             {"记事_删除按钮", "删除图标", "删除", [this] { DeleteNote(); }}}});

  // Given `parent` rather than `this`, so the editor can lie over this page as a sibling; it takes
  // this page's position as it is at construction.
  editor_ = new NoteEditorPage(clock, parent);
  editor_->move(pos());
  editor_->hide();
  connect(editor_, &NoteEditorPage::SaveRequested, this, &NotebookPage::SaveNote);
  connect(editor_, &NoteEditorPage::CancelRequested, this, &NotebookPage::CancelEdit);
}

void NotebookPage::Open() {
  emit CaptionChanged(QStringLiteral("记事本"));
  LoadNoteList();
  editor_->ClearText();
  search_->clear();
  search_->setFocus();
}

// Used after adding a note, so one new row is appended without reloading the list.
QTreeWidgetItem *NotebookPage::AppendRow(const NoteRow &row) {
  auto *item = new QTreeWidgetItem;
  item->setIcon(0, ListRowIcon());
  WriteRow(item, row);
  list_->addTopLevelItem(item);
  return item;
}

void NotebookPage::WriteRow(QTreeWidgetItem *item, const NoteRow &row) {
  item->setData(0, kIdRole, row.id);
  item->setText(1, row.date);
  item->setText(2, row.title);
}

// All items are built first and inserted with one call, and they share one icon.
void NotebookPage::FillList(const NoteRows &rows) {
  list_->clear();
  QList<QTreeWidgetItem *> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  const QIcon icon = ListRowIcon();
  for (const NoteRow &row : rows) {
    auto *item = new QTreeWidgetItem;
    item->setIcon(0, icon);
    WriteRow(item, row);
    items.append(item);
  }
  list_->addTopLevelItems(items);
}

QTreeWidgetItem *NotebookPage::SelectedRow() const {
  const QList<QTreeWidgetItem *> selected = list_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

// The pointer goes into the caller's optional and is valid only while that optional lives.
const NoteRows *NotebookPage::ReadOrTell(const std::optional<NoteRows> &rows) {
  if (rows) return &*rows;
  dialogs_.ShowNotice(QStringLiteral("读取记事失败！"));
  return nullptr;
}

void NotebookPage::LoadNoteList() {
  const std::optional<NoteRows> rows = store_.LoadNoteList();
  if (const NoteRows *read = ReadOrTell(rows)) FillList(*read);
}

void NotebookPage::SearchNotes() {
  // An empty search box is refused with a notice, and the list is left as it was.
  if (search_->text().isEmpty()) {
    dialogs_.ShowNotice(QStringLiteral("请输入记事标题！"));
    return;
  }
  const std::optional<NoteRows> found = store_.SearchNotes(search_->text());
  const NoteRows *rows = ReadOrTell(found);
  if (rows == nullptr) return;
  // Hits replace the list; when there are none, the old list stays and only the search box is
  // emptied.
  if (!rows->empty()) {
    FillList(*rows);
    // The list would otherwise open the hits where the old rows were scrolled to.
    list_->scrollToTop();
    // Selecting the search text lets the next typing replace it.
    search_->selectAll();
    return;
  }
  search_->clear();
  dialogs_.ShowNotice(QStringLiteral("没有找到你要查询的信息！"));
}

void NotebookPage::ShowEditor(const QString &caption) {
  editor_->show();
  editor_->raise();
  emit CaptionChanged(caption);
}

void NotebookPage::CloseEditor() {
  emit CaptionChanged(QStringLiteral("记事本"));
  editor_->hide();
  editor_->ClearText();
}

void NotebookPage::AddNote() {
  // Id 0 and row -1 tell SaveNote to add rather than change.
  currentNoteId_ = 0;
  currentNoteRow_ = -1;
  editor_->ClearText();
  ShowEditor(QStringLiteral("添加记事"));
  // A new note starts on today's date from the clock.
  editor_->Dates().SetDate(clock_.Now());
  editor_->Dates().Normalise();
  editor_->ContentBox()->setFocus();
}

void NotebookPage::OpenNoteForEdit() {
  QTreeWidgetItem *row = SelectedRow();
  if (row == nullptr) {
    dialogs_.ShowNotice(QStringLiteral("请选择要修改的记事！"));
    return;
  }
  // The id and row index are kept so that SaveNote can change the stored note and then rewrite its
  // list row.
  currentNoteId_ = row->data(0, kIdRole).toLongLong();
  currentNoteRow_ = list_->indexOfTopLevelItem(row);
  const std::optional<Note> note = store_.ReadNote(currentNoteId_);
  if (!note) {
    dialogs_.ShowNotice(QStringLiteral("该记录可能已经删除！"));
    return;
  }
  editor_->Dates().SetDate(note->date);
  editor_->TitleBox()->ShowStoredText(note->title);
  editor_->ContentBox()->setPlainText(note->content);
  ShowEditor(QStringLiteral("修改记事"));
  editor_->Dates().Normalise();
}

void NotebookPage::SaveNote() {
  Note note;
  note.date = editor_->Dates().Normalise();
  note.content = editor_->ContentBox()->toPlainText();
  // Content is required. A missing title is made from the content and written into the title box,
  // so the user sees it.
  if (note.content.isEmpty()) {
    dialogs_.ShowNotice(QStringLiteral("请输入内容!"));
    return;
  }
  if (editor_->TitleBox()->text().isEmpty()) {
    editor_->TitleBox()->setText(TitleFromContent(note.content));
  }
  note.title = editor_->TitleBox()->text();

  // The add path. The editor stays open with its text emptied and `currentNoteId_` still 0, so
  // each further save adds another note.
  if (currentNoteId_ < 1) {
    const std::optional<NoteRow> added = store_.AddNote(note);
    if (!added) {
      dialogs_.ShowNotice(QStringLiteral("添加记事失败！"));
      return;
    }
    // Selects the new row so the user can see it.
    list_->setCurrentItem(AppendRow(*added));
    dialogs_.ShowNotice(QStringLiteral("添加记事成功！"));
    editor_->ClearText();
    return;
  }

  note.id = currentNoteId_;
  const std::optional<NoteRow> changed = store_.ChangeNote(note);
  if (!changed) {
    dialogs_.ShowNotice(QStringLiteral("修改记事失败！"));
    return;
  }
  // The list may have been reloaded since the note was opened; only its own row is rewritten.
  if (QTreeWidgetItem *item = list_->topLevelItem(currentNoteRow_);
      item != nullptr && item->data(0, kIdRole).toLongLong() == currentNoteId_) {
    WriteRow(item, *changed);
  }
  dialogs_.ShowNotice(QStringLiteral("修改记事成功！"));
  // Unlike adding, a successful change closes the editor and returns to the list.
  CloseEditor();
}

void NotebookPage::DeleteNote() {
  QTreeWidgetItem *row = SelectedRow();
  if (row == nullptr) {
    dialogs_.ShowNotice(QStringLiteral("请选择要删除的记事！"));
    return;
  }
  if (!dialogs_.AskConfirm(QStringLiteral("是否真的要删除该记事？"))) return;
  // The item is deleted only after the store's delete succeeds; deleting a QTreeWidgetItem also
  // takes it out of its tree.
  if (store_.DeleteNote(row->data(0, kIdRole).toLongLong())) {
    delete row;
    dialogs_.ShowNotice(QStringLiteral("删除记事成功！"));
  } else {
    dialogs_.ShowNotice(QStringLiteral("删除记事失败！"));
  }
}

void NotebookPage::CancelEdit() { CloseEditor(); }

}  // namespace quellora
