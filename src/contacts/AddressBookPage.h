#pragma once

#include "contacts/ContactStore.h"
#include "widgets/PageFrameWidget.h"
#include "widgets/PageParts.h"

#include <memory>

class QComboBox;
class QFrame;
class QTreeWidget;
class QTreeWidgetItem;

namespace quellora {

class Clock;
class DialogService;

// The contact editor 添加通讯录框: the personal fields, the company panel that lies over them,
// and the Enter-key chain through all fields. It lies over the list page and is shown and
// hidden by it.
class ContactEditorPage : public PageFrameWidget {
  Q_OBJECT
 public:
  ContactEditorPage(const Clock &clock, QWidget *parent);

  // The fields as a contact (the birthday as the boxes hold it) and back.
  Contact Fields() const;
  void SetFields(const Contact &contact);
  // Empties the text fields a reset empties: all but name, sex, birthday and group.
  void ClearTextFields();

  LimitedTextBox *Field(const QString &objectName) const;
  DateBoxTrio &Birthday() { return *birthday_; }
  QComboBox *GroupChoices() const { return groupChoices_; }
  // The company panel shown (true) or the personal fields.
  void ShowCompanyPanel(bool show);
  bool CompanyPanelShown() const;

 signals:
  void SaveRequested();
  void CancelRequested();

 private:
  void ToggleCompanyPanel();

  std::unique_ptr<DateBoxTrio> birthday_;
  QComboBox *sexChoices_;
  QComboBox *groupChoices_;
  QFrame *companyPanel_;
  FaceLabel *switchLabel_;
};

// The address book's list page 通讯录框 with its switchable header columns, the group filter
// and the search row; it drives the editor page too.
class AddressBookPage : public PageFrameWidget {
  Q_OBJECT
 public:
  // The editor page is made beside this page, with the same parent.
  AddressBookPage(ContactStore &store, DialogService &dialogs, const Clock &clock, QWidget *parent);

  ContactEditorPage *Editor() const { return editor_; }
  QTreeWidget *List() const { return list_; }

  // Showing the page from the navigation: editor reset, list loaded afresh, search box emptied
  // and focused.
  void Open();
  void LoadContactList();
  void SearchContacts();
  void AddContact();
  void OpenContactForEdit();
  void SaveContact();
  void DeleteContact();
  void ResetContactEditor();
  void LoadGroupChoices();
  void CancelEdit();
  // The header's drop-downs.
  void ChooseTelephoneColumn(int index);
  void ChooseMobileColumn(int index);
  void OpenGroupFilter();
  void FilterByGroup(int index);

 signals:
  // The caption of the main window (项目标签) for what is shown now.
  void CaptionChanged(const QString &caption);

 private:
  void FillList(const ContactRows &rows);
  // The rows read, or nothing after telling that the read failed.
  const ContactRows *ReadOrTell(const std::optional<ContactRows> &rows);
  void TellReadFailed();
  QTreeWidgetItem *NewRow(const ContactRow &row) const;
  void WriteRow(QTreeWidgetItem *item, const ContactRow &row) const;
  QTreeWidgetItem *SelectedRow() const;

  ContactStore &store_;
  DialogService &dialogs_;
  ContactEditorPage *editor_;
  QTreeWidget *list_;
  LimitedTextBox *search_;
  FaceLabel *telephoneLabel_;
  FaceLabel *mobileLabel_;
  QComboBox *telephoneChoice_;
  QComboBox *mobileChoice_;
  QComboBox *groupFilter_;
  qint64 currentContactId_ = 0;
  int currentContactRow_ = -1;
  QString contactNameBeforeEdit_;
};

}  // namespace quellora
