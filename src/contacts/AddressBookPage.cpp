/*
 * Builds the address-book page: a contact list whose header labels choose which phone column shows
 * and filter by group, a search strip with query, add, change and delete buttons, and a contact
 * editor page laid over it. The editor is made from two tables of parts, personal fields on the
 * page and company fields on a panel covering them, and a third table binds its text boxes to
 * Contact's members. Every read and write goes through ContactStore and every notice or question
 * through DialogService. currentContactId_ (0 when adding) and currentContactRow_ carry which
 * contact the editor holds from AddContact or OpenContactForEdit to SaveContact.
 */
#include "contacts/AddressBookPage.h"

#include "dialogs/DialogService.h"
#include "widgets/GraphicButton.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QTreeWidget>

namespace quellora {
namespace {

// Each list row keeps its contact's id under this role in column 0; editing, deleting and saving
// read it back from there.
constexpr int kIdRole = Qt::UserRole;
// Width given to whichever switchable phone column is chosen.
constexpr int kShownWidth = 130;

// List columns: 0 图标, 1 姓名, 2 电话, 3 公司电话, 4 手机, 5 传真, 6 公司传真, 7 分组.
enum Column { kIcon, kName, kTelephone, kCompanyTelephone, kMobile, kFax, kCompanyFax, kGroup };

// A small button that opens the drop-down list lying under its field.
GraphicButton *DropButton(const char *name, QWidget *parent, const QRect &geometry) {
  auto *button = new GraphicButton(QString::fromUtf8(name), QStringLiteral("▼"), parent);
  button->setGeometry(geometry);
  SetTag(button, QStringLiteral("X下拉"));
  return button;
}

// A drop-down list whose face is another control lying where it is: the list itself stays
// hidden, only its popup shows, so no part of it peeks out from under the face.
QComboBox *HiddenChoice(const char *name, QWidget *parent, const QRect &geometry) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(QString::fromUtf8(name));
  combo->setGeometry(geometry);
  combo->setFocusPolicy(Qt::NoFocus);
  combo->hide();
  return combo;
}

// Row y of the editor's grid.
constexpr int RowY(int row) { return 14 + 25 * row; }
// Row y inside the company panel, which lies 8 pixels lower than the page's top.
constexpr int PanelRowY(int row) { return RowY(row) - 8; }

// Left edges of the two columns of boxes.
constexpr int kLeftBox = 74;
constexpr int kRightBox = 306;
constexpr int kNarrow = 146;
// A wide box runs from the left column to the right column's end: 306 + 146 - 74 = 378.
constexpr int kWide = 378;
// The company panel lies one pixel further right than the page.
constexpr int kPanelLeftBox = kLeftBox - 1;
constexpr int kPanelRightBox = kRightBox - 1;

// Decides what AddPart makes from an EditorPart.
enum class PartKind {
  Field,   // a text box with its caption on its left
  Digits,  // a birthday box
  Choice,  // a hidden drop-down list under a field
  Drop,    // the button that opens it
  Caption,
  Unit,  // a birthday box's unit after it
};

// One control of the editor, in the order they are made. The text boxes in that order are the
// order Enter moves the focus in.
struct EditorPart {
  PartKind kind;
  const char *name;   // object name; for a caption or unit its text
  const char *label;  // a field's caption; a list's items separated by '|'
  int most;           // GBK bytes of a field (0: no limit), digits of a birthday box
  QRect rect;
  // The right-column fields pass 80 for their longer captions.
  int labelWidth = 70;
};

using K = PartKind;
// Each Choice comes before its Field and Drop, so the field and button, made later, lie above the
// hidden list. The order of Field and Digits entries, not their place on screen, sets Enter's
// path: name, sex, birthday year, month and day, group, QQ, MSN, then mobile, telephone, fax and
// postcode, then e-mail, home address and remark.
const EditorPart kPersonalParts[] = {
    {K::Field, "姓名框", "姓名：", 20, {kLeftBox, RowY(0), kNarrow, 20}},
    // Sex: a read-only face over the list 性别框, set by choosing from it.
    {K::Choice, "性别框", "男|女", 0, {kLeftBox, RowY(1), kNarrow, 20}},
    {K::Field, "性别框1", "性别：", 0, {kLeftBox, RowY(1), kNarrow - 20, 20}},
    {K::Drop, "下拉按钮4", "", 0, {kLeftBox + kNarrow - 20, RowY(1), 20, 20}},
    {K::Caption, "生日：", "", 0, {2, RowY(2), 70, 20}},
    {K::Digits, "生日_年框", "", 4, {kLeftBox, RowY(2), 42, 20}},
    {K::Unit, "年", "", 0, {kLeftBox + 42, RowY(2), 18, 20}},
    {K::Digits, "生日_月框", "", 2, {kLeftBox + 60, RowY(2), 26, 20}},
    {K::Unit, "月", "", 0, {kLeftBox + 86, RowY(2), 18, 20}},
    {K::Digits, "生日_日框", "", 2, {kLeftBox + 104, RowY(2), 26, 20}},
    {K::Unit, "日", "", 0, {kLeftBox + 130, RowY(2), 16, 20}},
    // Group: typed freely, or chosen from the groups in use (分组组合框) lying under it.
    {K::Choice, "分组组合框", "", 0, {kLeftBox, RowY(3), kNarrow, 20}},
    {K::Field, "分组框", "分组：", 12, {kLeftBox, RowY(3), kNarrow - 20, 20}},
    {K::Drop, "下拉按钮3", "", 0, {kLeftBox + kNarrow - 20, RowY(3), 20, 20}},
    {K::Field, "QQ框", "QQ：", 30, {kRightBox, RowY(3), kNarrow, 20}, 80},
    {K::Field, "MSN框", "MSN：", 30, {kLeftBox, RowY(4), kNarrow, 20}},
    {K::Field, "手机框", "联系手机：", 30, {kRightBox, RowY(0), kNarrow, 20}, 80},
    {K::Field, "电话框", "联系电话：", 30, {kRightBox, RowY(1), kNarrow, 20}, 80},
    {K::Field, "传真框", "联系传真：", 30, {kRightBox, RowY(2), kNarrow, 20}, 80},
    {K::Field, "邮编框", "邮编：", 20, {kRightBox, RowY(4), kNarrow, 20}, 80},
    {K::Field, "电子邮箱框", "电子邮箱：", 60, {kLeftBox, RowY(5), kWide, 20}},
    {K::Field, "家庭地址框", "家庭地址：", 60, {kLeftBox, RowY(6), kWide, 20}},
    {K::Field, "备注框", "备注：", 60, {kLeftBox, RowY(7), kWide, 20}},
};
// Coordinates are inside the panel placed at (1, 8): a box at x 73 and PanelRowY(r) lands on the
// page at x 74 and RowY(r), where the matching personal row lies.
const EditorPart kCompanyParts[] = {
    {K::Field, "公司名称框", "公司名称：", 60, {kPanelLeftBox, PanelRowY(0), kWide, 20}},
    {K::Field, "部门名称框", "部门名称：", 30, {kPanelLeftBox, PanelRowY(1), kNarrow, 20}},
    {K::Field, "职务名称框", "职务名称：", 30, {kPanelRightBox, PanelRowY(1), kNarrow, 20}, 80},
    {K::Field, "公司电话框", "公司电话：", 30, {kPanelLeftBox, PanelRowY(2), kNarrow, 20}},
    {K::Field, "公司传真框", "公司传真：", 30, {kPanelRightBox, PanelRowY(2), kNarrow, 20}, 80},
    {K::Field, "公司地址框", "公司地址：", 60, {kPanelLeftBox, PanelRowY(3), kWide, 20}},
};

LimitedTextBox *AddField(QWidget *parent, const char *name, const char *label, int maxBytes,
                         const QRect &box, int labelWidth) {
  // The caption ends 2 pixels before its box: a left-column box at 74 with width 70 has its
  // caption at x 2, a right-column one at 306 with 80 at x 224.
  Caption(QString::fromUtf8(label), parent,
          QRect(box.x() - labelWidth - 2, box.y(), labelWidth, box.height()));
  // maxBytes is a GBK byte limit; 0 leaves the field unlimited, as for the read-only sex face.
  auto *field = new LimitedTextBox(QString::fromUtf8(name), parent, maxBytes);
  field->setGeometry(box);
  return field;
}

// Makes the part; a text box joins the Enter chain.
void AddPart(QWidget *parent, const EditorPart &part, QList<LimitedTextBox *> &chain) {
  const QString name = QString::fromUtf8(part.name);
  switch (part.kind) {
    case K::Field:
      // Only Field and Digits parts join the chain; lists, buttons and captions never take focus
      // from Enter.
      chain << AddField(parent, part.name, part.label, part.most, part.rect, part.labelWidth);
      break;
    case K::Digits: {
      // For a birthday box part.most is a digit count: 4 for the year, 2 for month and day.
      LimitedTextBox *box = LimitedTextBox::Digits(name, parent, part.most);
      box->setGeometry(part.rect);
      box->setAlignment(Qt::AlignCenter);
      chain << box;
      break;
    }
    case K::Choice: {
      QComboBox *list = HiddenChoice(part.name, parent, part.rect);
      const QString items = QString::fromUtf8(part.label);
      // An empty label, as for 分组组合框, leaves the list empty for LoadGroupChoices to fill.
      if (!items.isEmpty()) list->addItems(items.split(QLatin1Char('|')));
      break;
    }
    case K::Drop:
      DropButton(part.name, parent, part.rect);
      break;
    case K::Caption:
      Caption(name, parent, part.rect);
      break;
    case K::Unit:
      Caption(name, parent, part.rect, Qt::AlignCenter);
      break;
  }
}

}  // namespace

ContactEditorPage::ContactEditorPage(const Clock &clock, QWidget *parent)
    : PageFrameWidget(QStringLiteral("添加通讯录框"), parent) {
  HideWhatLiesBelow(this);
  QList<LimitedTextBox *> chain;
  for (const EditorPart &part : kPersonalParts) AddPart(this, part, chain);

  // The company panel covers the personal fields while it is shown.
  companyPanel_ = new QFrame(this);
  companyPanel_->setObjectName(QStringLiteral("添加通讯录框1"));
  companyPanel_->setGeometry(1, 8, 458, 216);
  // Filling its own background keeps the personal fields beneath from showing through the panel.
  companyPanel_->setAutoFillBackground(true);
  QPalette panelColours = companyPanel_->palette();
  panelColours.setColor(QPalette::Window, PlainChrome().WindowColour());
  companyPanel_->setPalette(panelColours);
  // Company boxes are appended after the personal ones, so Enter in 备注框 moves on to 公司名称框 and
  // opens the panel on the way.
  for (const EditorPart &part : kCompanyParts) AddPart(companyPanel_, part, chain);
  companyPanel_->hide();

  // These names must match the table entries; findChild gives null otherwise.
  sexChoices_ = findChild<QComboBox *>(QStringLiteral("性别框"));
  groupChoices_ = findChild<QComboBox *>(QStringLiteral("分组组合框"));
  auto *year = Field(QStringLiteral("生日_年框"));
  auto *month = Field(QStringLiteral("生日_月框"));
  auto *day = Field(QStringLiteral("生日_日框"));
  birthday_ = std::make_unique<DateBoxTrio>(year, month, day, clock);
  // Read-only, so the sex can only come from the list under it.
  Field(QStringLiteral("性别框1"))->setReadOnly(true);
  // A drop button opens its list, and a choice from the list fills the field lying over it.
  struct ChoiceFace {
    const char *button;
    QComboBox *list;
    const char *field;
  };
  for (const ChoiceFace &face : {ChoiceFace{"下拉按钮4", sexChoices_, "性别框1"},
                                 ChoiceFace{"下拉按钮3", groupChoices_, "分组框"}}) {
    QComboBox *list = face.list;
    LimitedTextBox *field = Field(QString::fromUtf8(face.field));
    connect(findChild<QAbstractButton *>(QString::fromUtf8(face.button)), &QAbstractButton::clicked,
            list, &QComboBox::showPopup);
    // activated fires only on a user's choice, so filling a list in code never overwrites the
    // field over it.
    connect(list, &QComboBox::activated, field,
            [list, field](int index) { field->setText(list->itemText(index)); });
  }

  // The last box, 公司地址框, gets no handler, so Enter there moves nowhere.
  for (int i = 0; i + 1 < chain.size(); ++i) {
    LimitedTextBox *next = chain[i + 1];
    connect(chain[i], &QLineEdit::returnPressed, next, [this, next, year, month, day] {
      // Company fields are reached through the panel, which the chain opens on its way.
      if (next->parentWidget() == companyPanel_) ShowCompanyPanel(true);
      next->setFocus();
      // Selecting the digits lets typing replace a birthday part at once.
      if (next == year || next == month || next == day) next->selectAll();
    });
  }

  // The label's text is also the panel's state: it names the page a press switches to.
  switchLabel_ = new FaceLabel(QStringLiteral("转换标签"), QStringLiteral("公司信息"), this);
  switchLabel_->setGeometry(10, 270, 80, 24);
  QFont underlined = switchLabel_->font();
  underlined.setUnderline(true);
  switchLabel_->setFont(underlined);
  connect(switchLabel_, &FaceLabel::Pressed, this, &ContactEditorPage::ToggleCompanyPanel);

  auto *ok = TextButton("确定按钮1", "确定图标", "确定", this, QRect(314, 270, 62, 24));
  auto *cancel = TextButton("取消按钮1", "取消图标", "取消", this, QRect(390, 270, 62, 24));
  // The editor only signals; AddressBookPage does the saving and closing.
  connect(ok, &QAbstractButton::clicked, this, &ContactEditorPage::SaveRequested);
  connect(cancel, &QAbstractButton::clicked, this, &ContactEditorPage::CancelRequested);
}

// findChild searches recursively by default, so fields on the company panel are found too; callers
// use the result at once, so the name must exist.
LimitedTextBox *ContactEditorPage::Field(const QString &objectName) const {
  return findChild<LimitedTextBox *>(objectName);
}

// The label then names the other page, the one a press would show.
void ContactEditorPage::ShowCompanyPanel(bool show) {
  companyPanel_->setVisible(show);
  if (show) companyPanel_->raise();
  switchLabel_->setText(show ? QStringLiteral("个人信息") : QStringLiteral("公司信息"));
}

// isHidden looks only at the panel's own flag, so the answer holds even while the whole editor is
// hidden.
bool ContactEditorPage::CompanyPanelShown() const { return !companyPanel_->isHidden(); }

void ContactEditorPage::ToggleCompanyPanel() {
  // 公司信息 on the label means the panel is hidden now and is about to be shown; focus then goes to
  // the first field of the page shown.
  const bool show = switchLabel_->text() == u"公司信息";
  ShowCompanyPanel(show);
  Field(show ? QStringLiteral("公司名称框") : QStringLiteral("姓名框"))->setFocus();
}

namespace {

// The editor's fields and the members they hold.
struct FieldBinding {
  const char *field;
  // Pointers to members let Fields and SetFields share one table; the birthday, sr, goes through
  // birthday_ instead.
  QString Contact::*member;
};
const FieldBinding kFields[] = {
    {"姓名框", &Contact::xm},       {"性别框1", &Contact::xb},      {"分组框", &Contact::fz},
    {"QQ框", &Contact::qq},         {"MSN框", &Contact::msn},       {"手机框", &Contact::sj},
    {"电话框", &Contact::dh},       {"传真框", &Contact::cz},       {"邮编框", &Contact::yb},
    {"电子邮箱框", &Contact::yx},   {"家庭地址框", &Contact::dz},   {"备注框", &Contact::bz},
    {"公司名称框", &Contact::gsmc}, {"部门名称框", &Contact::bm},   {"职务名称框", &Contact::zw},
    {"公司电话框", &Contact::gsdh}, {"公司传真框", &Contact::gscz}, {"公司地址框", &Contact::gsdz},
};

}  // namespace

Contact ContactEditorPage::Fields() const {
  Contact contact;
  for (const FieldBinding &f : kFields)
    contact.*f.member = Field(QString::fromUtf8(f.field))->text();
  // The birthday is built from the three boxes' texts rather than bound like the text fields.
  contact.sr = DateOfBoxes(birthday_->Texts());
  return contact;
}

void ContactEditorPage::SetFields(const Contact &contact) {
  for (const FieldBinding &f : kFields)
    Field(QString::fromUtf8(f.field))->ShowStoredText(contact.*f.member);
  birthday_->SetDate(contact.sr);
}

// Name, sex, group and birthday are not cleared here; ResetContactEditor handles name and group,
// so the sex shown last carries over to the next new contact.
void ContactEditorPage::ClearTextFields() {
  for (const char *name : {"QQ框", "MSN框", "手机框", "电话框", "传真框", "邮编框", "电子邮箱框",
                           "家庭地址框", "备注框", "公司名称框", "部门名称框", "职务名称框",
                           "公司电话框", "公司传真框", "公司地址框"}) {
    Field(QString::fromUtf8(name))->clear();
  }
}

// The page owns no data; every list comes from store_ and each notice or question from dialogs_.
AddressBookPage::AddressBookPage(ContactStore &store, DialogService &dialogs, const Clock &clock,
                                 QWidget *parent)
    : PageFrameWidget(QStringLiteral("通讯录框"), parent), store_(store), dialogs_(dialogs) {
  // The header row: the labels of the switchable columns are the faces of their drop-downs.
  const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  Caption(QStringLiteral("姓名"), this, QRect(21, 12, 78, 18), left);
  // Each hidden list has a FaceLabel at the same geometry; the label is what the user sees and
  // presses.
  telephoneChoice_ = HiddenChoice("电话选择框", this, QRect(101, 12, 128, 18));
  telephoneChoice_->addItems({QStringLiteral("电话"), QStringLiteral("公司电话")});
  mobileChoice_ = HiddenChoice("手机选择框", this, QRect(231, 12, 128, 18));
  mobileChoice_->addItems(
      {QStringLiteral("手机"), QStringLiteral("传真"), QStringLiteral("公司传真")});
  groupFilter_ = HiddenChoice("分类选择框", this, QRect(361, 12, 96, 18));
  telephoneLabel_ = new FaceLabel(QStringLiteral("电话标签"), QStringLiteral("电话"), this);
  telephoneLabel_->setGeometry(101, 12, 128, 18);
  mobileLabel_ = new FaceLabel(QStringLiteral("手机标签"), QStringLiteral("手机"), this);
  mobileLabel_->setGeometry(231, 12, 128, 18);
  auto *groupLabel = new FaceLabel(QStringLiteral("分组标签"), QStringLiteral("分组"), this);
  groupLabel->setGeometry(361, 12, 96, 18);
  for (FaceLabel *label : {telephoneLabel_, mobileLabel_, groupLabel}) {
    label->setAutoFillBackground(true);
    label->setToolTip(QStringLiteral("点击选择"));
    // Raising puts each label above the list made before it in the same place.
    label->raise();
  }
  connect(telephoneLabel_, &FaceLabel::Pressed, telephoneChoice_, &QComboBox::showPopup);
  connect(mobileLabel_, &FaceLabel::Pressed, mobileChoice_, &QComboBox::showPopup);
  // The group list is refilled from the store by OpenGroupFilter before it opens, so it shows
  // groups added since.
  connect(groupLabel, &FaceLabel::Pressed, this, &AddressBookPage::OpenGroupFilter);
  connect(telephoneChoice_, &QComboBox::activated, this, &AddressBookPage::ChooseTelephoneColumn);
  connect(mobileChoice_, &QComboBox::activated, this, &AddressBookPage::ChooseMobileColumn);
  connect(groupFilter_, &QComboBox::activated, this, &AddressBookPage::FilterByGroup);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("通讯录列表框"));
  list_->setGeometry(1, 31, 458, 242);
  // Widths in Column order; the alternatives of the two switchable columns, 公司电话, 传真 and 公司传真,
  // start at width 0.
  SetUpListControl(list_, {19, 80, kShownWidth, 0, kShownWidth, 0, 0, 100});
  // Activating a row, by double-click or Enter, does what the 修改 button does.
  connect(list_, &QTreeWidget::itemActivated, this, [this] { OpenContactForEdit(); });

  search_ =
      AddSearchStrip(this, QStringLiteral("姓名："), QStringLiteral("通讯录查询框"),
                     {{{"通讯录_查询按钮", "查询图标", "查询", [this] { SearchContacts(); }},
                       {"通讯录_添加按钮", "添加图标", "添加", [this] { AddContact(); }},
                       {"通讯录_修改按钮", "修改图标", "修改", [this] { OpenContactForEdit(); }},
                       {"通讯录_删除按钮", "删除图标", "删除", [this] { DeleteContact(); }}}});

  // The editor is made on this page's parent at this page's position, a sibling rather than a
  // child, so showing and raising it lays it over the whole page.
  editor_ = new ContactEditorPage(clock, parent);
  editor_->move(pos());
  editor_->hide();
  connect(editor_, &ContactEditorPage::SaveRequested, this, &AddressBookPage::SaveContact);
  connect(editor_, &ContactEditorPage::CancelRequested, this, &AddressBookPage::CancelEdit);
}

// Each opening starts with the editor hidden and reset, the list reloaded and an empty search box.
void AddressBookPage::Open() {
  emit CaptionChanged(QStringLiteral("通讯录"));
  editor_->hide();
  ResetContactEditor();
  LoadContactList();
  search_->clear();
  search_->setFocus();
}

// Column 0 holds the icon and the id; row.cells[0] goes to column 1 (姓名), cells[1] to column 2,
// and so on for kContactCells cells.
void AddressBookPage::WriteRow(QTreeWidgetItem *item, const ContactRow &row) const {
  item->setData(0, kIdRole, row.id);
  for (int c = 0; c < kContactCells; ++c) item->setText(c + 1, row.cells[static_cast<size_t>(c)]);
}

QTreeWidgetItem *AddressBookPage::NewRow(const ContactRow &row) const {
  auto *item = new QTreeWidgetItem;
  item->setIcon(kIcon, ListRowIcon());
  WriteRow(item, row);
  return item;
}

// The list is cleared first, so it holds only the given rows afterwards.
void AddressBookPage::FillList(const ContactRows &rows) {
  list_->clear();
  QList<QTreeWidgetItem *> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const ContactRow &row : rows) items.append(NewRow(row));
  list_->addTopLevelItems(items);
}

QTreeWidgetItem *AddressBookPage::SelectedRow() const {
  const QList<QTreeWidgetItem *> selected = list_->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

// The pointer points into the caller's optional and is valid only while that lives; a failed read
// is told to the user here, so callers only need to stop.
const ContactRows *AddressBookPage::ReadOrTell(const std::optional<ContactRows> &rows) {
  if (rows) return &*rows;
  TellReadFailed();
  return nullptr;
}

void AddressBookPage::TellReadFailed() {
  dialogs_.ShowNotice(QStringLiteral("读取联系人信息失败！"));
}

void AddressBookPage::LoadContactList() {
  const std::optional<ContactRows> rows = store_.LoadContactList();
  if (const ContactRows *read = ReadOrTell(rows)) FillList(*read);
}

void AddressBookPage::SearchContacts() {
  // An empty name is refused before the store is asked.
  if (search_->text().isEmpty()) {
    dialogs_.ShowNotice(QStringLiteral("请输入联系人姓名!"));
    return;
  }
  const std::optional<ContactRows> found = store_.SearchContacts(search_->text());
  // Three outcomes: a failed read was already told; no hits keeps the old list with a notice; hits
  // replace the list.
  if (const ContactRows *rows = ReadOrTell(found); rows != nullptr && rows->empty()) {
    dialogs_.ShowNotice(QStringLiteral("没有找到该联系人的信息!"));
  } else if (rows != nullptr) {
    FillList(*rows);
    // The list would otherwise open the hits where the old rows were scrolled to.
    list_->scrollToTop();
  }
  // Focus and selection let the next name typed replace the last one.
  search_->setFocus();
  search_->selectAll();
}

void AddressBookPage::ResetContactEditor() {
  editor_->Field(QStringLiteral("姓名框"))->clear();
  editor_->ShowCompanyPanel(false);
  editor_->Birthday().Normalise();
  // LoadGroupChoices puts the first group in use into 分组框; only when there is none, or the read
  // failed, does 朋友 become the default.
  LoadGroupChoices();
  if (editor_->GroupChoices()->count() == 0) {
    editor_->Field(QStringLiteral("分组框"))->setText(QStringLiteral("朋友"));
  }
  editor_->ClearTextFields();
  editor_->Field(QStringLiteral("姓名框"))->setFocus();
}

void AddressBookPage::LoadGroupChoices() {
  const std::optional<QStringList> groups = store_.Groups();
  QComboBox *choices = editor_->GroupChoices();
  // Cleared before the result is checked, so a failed read leaves the list empty and the reset
  // falls back to 朋友.
  choices->clear();
  if (!groups) {
    TellReadFailed();
    return;
  }
  if (groups->isEmpty()) return;
  choices->addItems(*groups);
  choices->setCurrentIndex(0);
  editor_->Field(QStringLiteral("分组框"))->setText(choices->itemText(0));
}

void AddressBookPage::AddContact() {
  // Id 0 and row -1 mark a new contact; SaveContact takes the adding path for any id below 1.
  currentContactId_ = 0;
  currentContactRow_ = -1;
  editor_->show();
  editor_->raise();
  ResetContactEditor();
  emit CaptionChanged(QStringLiteral("添加联系人"));
}

void AddressBookPage::OpenContactForEdit() {
  QTreeWidgetItem *row = SelectedRow();
  if (row == nullptr) {
    dialogs_.ShowNotice(QStringLiteral("请选择要修改的联系人！"));
    return;
  }
  // An editor already open, for adding or editing, is left as it is; the missing-selection notice
  // still comes first.
  if (!editor_->isHidden()) return;
  currentContactId_ = row->data(0, kIdRole).toLongLong();
  // The row index is kept so that a successful save can rewrite just this row.
  currentContactRow_ = list_->indexOfTopLevelItem(row);
  const std::optional<Contact> contact = store_.ReadContact(currentContactId_);
  if (!contact) {
    dialogs_.ShowNotice(QStringLiteral("没有找到该联系人信息！"));
    return;
  }
  editor_->SetFields(*contact);
  editor_->Birthday().Normalise();
  // Kept so that saving with the name unchanged skips the duplicate-name question.
  contactNameBeforeEdit_ = contact->xm;
  editor_->show();
  editor_->raise();
  editor_->Field(QStringLiteral("姓名框"))->setFocus();
  emit CaptionChanged(QStringLiteral("修改联系人"));
}

void AddressBookPage::SaveContact() {
  // Normalise runs before the fields are read, so the saved birthday is the one the boxes show
  // afterwards.
  editor_->Birthday().Normalise();
  Contact contact = editor_->Fields();
  if (contact.xm.isEmpty()) {
    dialogs_.ShowNotice(QStringLiteral("请输入姓名!"));
    return;
  }

  if (currentContactId_ < 1) {
    // A duplicate name is allowed only after the user confirms.
    if (store_.NameExists(contact.xm) &&
        !dialogs_.AskConfirm(QStringLiteral("已有相同名字的联系人，是否继续添加？"))) {
      return;
    }
    const std::optional<ContactRow> added = store_.AddContact(contact);
    if (!added) {
      dialogs_.ShowNotice(QStringLiteral("添加联系人信息失败！"));
      return;
    }
    // The new row goes to the end of the list and becomes current; the editor stays open and is
    // reset for the next contact.
    QTreeWidgetItem *item = NewRow(*added);
    list_->addTopLevelItem(item);
    list_->setCurrentItem(item);
    dialogs_.ShowNotice(QStringLiteral("添加联系人信息成功！"));
    ResetContactEditor();
    return;
  }

  // The duplicate question comes only when the name was changed, and a contact keeping its own
  // name is never asked about.
  if (contact.xm != contactNameBeforeEdit_ && store_.NameExists(contact.xm) &&
      !dialogs_.AskConfirm(QStringLiteral("已有相同名字的联系人，是否继续修改？"))) {
    return;
  }
  // The id read when the editor opened decides which stored contact is changed.
  contact.id = currentContactId_;
  if (!store_.ChangeContact(contact)) {
    dialogs_.ShowNotice(QStringLiteral("修改联系人信息失败！"));
    return;
  }
  // The list may have been reloaded since the contact was opened; only its own row is rewritten.
  if (QTreeWidgetItem *item = list_->topLevelItem(currentContactRow_);
      item != nullptr && item->data(0, kIdRole).toLongLong() == currentContactId_) {
    WriteRow(item, RowOfContact(contact));
  }
  dialogs_.ShowNotice(QStringLiteral("修改联系人信息成功！"));
  editor_->hide();
  ResetContactEditor();
  emit CaptionChanged(QStringLiteral("通讯录"));
}

// The row is removed from the list only after the store reports the delete succeeded; deleting a
// QTreeWidgetItem takes it out of its tree.
void AddressBookPage::DeleteContact() {
  QTreeWidgetItem *row = SelectedRow();
  if (row == nullptr) {
    dialogs_.ShowNotice(QStringLiteral("请选择要删除的联系人！"));
    return;
  }
  if (!dialogs_.AskConfirm(QStringLiteral("是否真的要删除该联系人信息！"))) return;
  if (store_.DeleteContact(row->data(0, kIdRole).toLongLong())) {
    delete row;
    dialogs_.ShowNotice(QStringLiteral("删除联系人成功！"));
  } else {
    dialogs_.ShowNotice(QStringLiteral("删除联系人失败！"));
  }
}

// Resetting before hiding leaves the editor ready for the next add.
void AddressBookPage::CancelEdit() {
  ResetContactEditor();
  editor_->hide();
  emit CaptionChanged(QStringLiteral("通讯录"));
}

// Item 0 shows 电话 and item 1 shows 公司电话: index 1 hides column 2, shows column 3 at width 130 and
// relabels the header; other indexes only move focus back to the list.
void AddressBookPage::ChooseTelephoneColumn(int index) {
  if (index == 0 || index == 1) {
    list_->setColumnHidden(kTelephone, index != 0);
    list_->setColumnHidden(kCompanyTelephone, index != 1);
    list_->setColumnWidth(index == 0 ? kTelephone : kCompanyTelephone, kShownWidth);
    telephoneLabel_->setText(telephoneChoice_->itemText(index));
  }
  list_->setFocus();
}

// Index 2, for example, hides columns 4 and 5 and shows column 6 (公司传真) at width 130.
void AddressBookPage::ChooseMobileColumn(int index) {
  const Column columns[] = {kMobile, kFax, kCompanyFax};
  if (index >= 0 && index < 3) {
    for (int i = 0; i < 3; ++i) list_->setColumnHidden(columns[i], i != index);
    list_->setColumnWidth(columns[index], kShownWidth);
    mobileLabel_->setText(mobileChoice_->itemText(index));
  }
  list_->setFocus();
}

// Rebuilt on every press, with 全部 at index 0 ahead of the groups; on a failed read the popup does
// not open.
void AddressBookPage::OpenGroupFilter() {
  groupFilter_->clear();
  groupFilter_->addItem(QStringLiteral("全部"));
  const std::optional<QStringList> groups = store_.Groups();
  if (!groups) {
    TellReadFailed();
    return;
  }
  groupFilter_->addItems(*groups);
  groupFilter_->showPopup();
}

// Index 0 (全部) reloads every contact; any other index lists the contacts of the group with that
// item's text.
void AddressBookPage::FilterByGroup(int index) {
  if (index < 0) return;
  const std::optional<ContactRows> read =
      index == 0 ? store_.LoadContactList() : store_.ContactsInGroup(groupFilter_->itemText(index));
  const ContactRows *rows = ReadOrTell(read);
  if (rows == nullptr) return;
  list_->hide();
  FillList(*rows);
  list_->show();
  list_->setFocus();
}

}  // namespace quellora
