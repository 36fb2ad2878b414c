/*
 * Drives the address book page through the fixture: controls are found by object name, clicked or
 * filled, dialog answers are queued before the click that asks, and results are read back from the
 * page, the store and the txlsj table. The tests cover adding, editing, deleting, searching, group
 * filtering, column switching, Enter navigation and the GBK byte limits on input.
 */
#include "AddressBookFixture.h"
#include "ListScrolling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quellora::test {
namespace {

using AddressBookTest = AddressBookFixture;

// Every box is filled, then the stored row is checked column by column, along with the derived sex
// text, the corrected birthday, the save time and the name code.
TEST_F(AddressBookTest, SavingWritesEveryFieldWithTimeAndNameCode) {
  page->Open();
  Click("通讯录_添加按钮");
  EXPECT_EQ(caption, QStringLiteral("添加联系人"));
  ASSERT_TRUE(page->Editor()->isVisible());
  const struct {
    const char *box;
    const char *column;
    const char *text;
  } fields[] = {{"姓名框", "xm", "王2小明B"},    {"QQ框", "QQ", "12345"},
                {"MSN框", "MSN", "w@x.cn"},      {"手机框", "sj", "139"},
                {"电话框", "dh", "010-1"},       {"传真框", "cz", "010-2"},
                {"邮编框", "yb", "100000"},      {"电子邮箱框", "yx", "o'neil@x.cn"},
                {"家庭地址框", "dz", "北京'路"}, {"备注框", "bz", "100% 好"},
                {"公司名称框", "gsmc", "公司"},  {"部门名称框", "bm", "部门"},
                {"职务名称框", "zw", "职务"},    {"公司电话框", "gsdh", "020-1"},
                {"公司传真框", "gscz", "020-2"}, {"公司地址框", "gsdz", "广州"},
                {"分组框", "fz", "同事"}};
  for (const auto &f : fields) Box(f.box)->setText(QString::fromUtf8(f.text));
  Choose("性别框", 1);
  EXPECT_EQ(Box("性别框1")->text(), QStringLiteral("女"));
  Box("生日_年框")->setText(QStringLiteral("1990"));
  // Month 13 and day 31 are corrected on save: the month becomes 11, and day 31 becomes 30, the
  // last day of November.
  Box("生日_月框")->setText(QStringLiteral("13"));  // becomes the current month
  Box("生日_日框")->setText(QStringLiteral("31"));  // beyond November: its last day
  // Moving the clock before the click shows that gxdate is taken at save time, since it must equal
  // clock.Now() afterwards.
  clock.AdvanceSeconds(7);
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("添加联系人信息成功！")});
  EXPECT_EQ(Box("生日_月框")->text(), QStringLiteral("11"));
  EXPECT_EQ(Box("生日_日框")->text(), QStringLiteral("30"));

  DbRecordset check;
  check.Attach(connection);
  ASSERT_TRUE(check.OpenSql(QStringLiteral("select * from txlsj")));
  ASSERT_EQ(check.RecordCount(), 1);
  for (const auto &f : fields) {
    EXPECT_EQ(check.GetText(f.column), QString::fromUtf8(f.text)) << f.column;
  }
  EXPECT_EQ(check.GetText("xb"), QStringLiteral("女"));
  EXPECT_EQ(check.GetDateTime("sr").Value(), DateTime::FromParts(1990, 11, 30).Value());
  EXPECT_EQ(check.GetDateTime("gxdate").Value(), clock.Now().Value());
  // The name code keeps Latin letters and digits in lower case and uses the initial of each
  // Chinese character: 王2小明B gives w2xmb.
  EXPECT_EQ(check.GetText("xmdm"), QStringLiteral("w2xmb"));
  // These columns have no box in the editor and must stay NULL, not become empty text.
  for (const char *unused : {"nl", "gsyb", "zjlx", "xp", "srtx", "gslx"}) {
    EXPECT_TRUE(check.IsNull(unused)) << unused;
  }

  // The new row is appended and selected; the editor stays open, emptied, for the next one.
  EXPECT_EQ(Names(), QStringList{QStringLiteral("王2小明B")});
  // Column 7 of the list holds the group.
  EXPECT_EQ(page->List()->currentItem()->text(7), QStringLiteral("同事"));
  EXPECT_TRUE(page->Editor()->isVisible());
  EXPECT_TRUE(Box("姓名框")->text().isEmpty());
  EXPECT_TRUE(Box("公司名称框")->text().isEmpty());
  EXPECT_EQ(Box("分组框")->text(), QStringLiteral("同事"));  // the first group in use
  EXPECT_EQ(caption, QStringLiteral("添加联系人"));
}

// The empty name is refused before anything reaches the store.
TEST_F(AddressBookTest, EmptyNameIsRefused) {
  page->AddContact();
  Box("电话框")->setText(QStringLiteral("1"));
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请输入姓名!")});
  EXPECT_TRUE(store.LoadContactList().value().empty());
}

TEST_F(AddressBookTest, AddingADuplicateNameAsksFirst) {
  // The apostrophe in the name checks that names with a quote are compared and stored intact.
  Insert(QStringLiteral("O'Hara"));
  page->Open();
  page->AddContact();
  Box("姓名框")->setText(QStringLiteral("O'Hara"));
  Box("手机框")->setText(QStringLiteral("138"));
  // The answer is queued before the click because the question is asked during the click.
  dialogs.QueueAnswer(false);
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Questions(),
            QStringList{QStringLiteral("已有相同名字的联系人，是否继续添加？")});
  EXPECT_TRUE(dialogs.Notices().isEmpty());
  EXPECT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(Box("姓名框")->text(), QStringLiteral("O'Hara"));  // the input stays
  EXPECT_EQ(Box("手机框")->text(), QStringLiteral("138"));
  EXPECT_EQ(store.LoadContactList().value().size(), 1u);

  dialogs.Clear();
  dialogs.QueueAnswer(true);
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("添加联系人信息成功！")});
  EXPECT_EQ(store.LoadContactList().value().size(), 2u);
}

// Saving a contact under its own name asks nothing; only a name held by another contact triggers
// the question.
TEST_F(AddressBookTest, RenamingAsksOnlyForAnotherExistingName) {
  Insert(QStringLiteral("甲"), QStringLiteral("g"), QStringLiteral("1"));
  Insert(QStringLiteral("乙"), QStringLiteral("g"), QStringLiteral("2"));
  page->Open();
  Select(0);
  Click("通讯录_修改按钮");
  ASSERT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(caption, QStringLiteral("修改联系人"));
  EXPECT_EQ(Box("电话框")->text(), QStringLiteral("1"));

  // Its own name: no question.
  Box("电话框")->setText(QStringLiteral("11"));
  Click("确定按钮1");
  EXPECT_TRUE(dialogs.Questions().isEmpty());
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改联系人信息成功！")});
  // Unlike adding, a successful change closes the editor and the caption goes back to the page
  // title.
  EXPECT_FALSE(page->Editor()->isVisible());
  EXPECT_EQ(caption, QStringLiteral("通讯录"));
  // Column 2 shows the phone, so the edited value appears in the list.
  EXPECT_EQ(Column(2), QStringList({QStringLiteral("11"), QStringLiteral("2")}));

  // Another contact's name: asked, and "no" keeps the editor with its input.
  dialogs.Clear();
  Select(0);
  page->OpenContactForEdit();
  Box("姓名框")->setText(QStringLiteral("乙"));
  dialogs.QueueAnswer(false);
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Questions(),
            QStringList{QStringLiteral("已有相同名字的联系人，是否继续修改？")});
  EXPECT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(Box("姓名框")->text(), QStringLiteral("乙"));
  EXPECT_EQ(Names(), QStringList({QStringLiteral("甲"), QStringLiteral("乙")}));
}

TEST_F(AddressBookTest, ChangingAContactDeletedInTheMeantimeFails) {
  const qint64 id = Insert(QStringLiteral("甲"));
  page->Open();
  Select(0);
  page->OpenContactForEdit();
  // The row is deleted behind the page's back, so the update matches nothing and reports failure,
  // leaving the editor open.
  connection.Execute(QStringLiteral("delete from txlsj where id = ?"), {id});
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改联系人信息失败！")});
  EXPECT_TRUE(page->Editor()->isVisible());

  dialogs.Clear();
  Click("取消按钮1");
  EXPECT_FALSE(page->Editor()->isVisible());
  Click("通讯录_修改按钮");
  // Opening the contact again looks it up afresh and reports it missing.
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("没有找到该联系人信息！")});
}

TEST_F(AddressBookTest, GroupFieldOffersFriendsOnAnEmptyTableElseTheFirstGroup) {
  page->Open();
  // With no rows the group box offers the default 朋友 and the combo is empty; once groups exist,
  // the box takes the combo's first item.
  EXPECT_EQ(Box("分组框")->text(), QStringLiteral("朋友"));
  EXPECT_EQ(Choice("分组组合框")->count(), 0);

  Insert(QStringLiteral("a"), QStringLiteral("同学"));
  Insert(QStringLiteral("b"), QStringLiteral("家人"));
  page->Open();
  ASSERT_EQ(Choice("分组组合框")->count(), 2);
  EXPECT_EQ(Box("分组框")->text(), Choice("分组组合框")->itemText(0));
  Choose("分组组合框", 1);
  EXPECT_EQ(Box("分组框")->text(), Choice("分组组合框")->itemText(1));
}

TEST_F(AddressBookTest, SearchMessagesKeepTheListAndTheText) {
  Insert(QStringLiteral("张三"));
  Insert(QStringLiteral("100%李四"));
  Insert(QStringLiteral("O'Neil"));
  page->Open();

  Click("通讯录_查询按钮");
  // An empty query and a query with no hits each give a notice and keep the three rows shown.
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请输入联系人姓名!")});
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);

  dialogs.Clear();
  Box("通讯录查询框")->setText(QStringLiteral("王五"));
  // Return in the search box runs the same search as the button.
  QTest::keyClick(Box("通讯录查询框"), Qt::Key_Return);
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("没有找到该联系人的信息!")});
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);
  // After a miss the query text is selected, so the next typing replaces it.
  EXPECT_EQ(Box("通讯录查询框")->selectedText(), QStringLiteral("王五"));

  for (const auto &[text, found] :
       {std::pair{"'", "O'Neil"}, std::pair{"%", "100%李四"}, std::pair{"三", "张三"}}) {
    dialogs.Clear();
    Box("通讯录查询框")->setText(QString::fromUtf8(text));
    Click("通讯录_查询按钮");
    EXPECT_TRUE(dialogs.Notices().isEmpty()) << text;
    EXPECT_EQ(Names(), QStringList{QString::fromUtf8(found)}) << text;
    EXPECT_EQ(Box("通讯录查询框")->selectedText(), QString::fromUtf8(text));
  }
}

// A read that fails is told, never shown as an empty address book: the store answers no list
// at all, and the page keeps the rows it had.
TEST_F(AddressBookTest, FailedReadIsToldRatherThanShownEmpty) {
  Insert(QStringLiteral("张三"), QStringLiteral("朋友"));
  page->Open();
  ASSERT_EQ(Names(), QStringList{QStringLiteral("张三")});
  // Renaming the table makes every read fail while the connection stays open.
  ASSERT_TRUE(connection.Execute(QStringLiteral("alter table txlsj rename to gone")));

  // Each read answers no result at all rather than an empty list.
  EXPECT_FALSE(store.LoadContactList());
  EXPECT_FALSE(store.ContactsInGroup(QStringLiteral("朋友")));
  EXPECT_FALSE(store.SearchContacts(QStringLiteral("张")));
  EXPECT_FALSE(store.Groups());

  dialogs.Clear();
  page->LoadContactList();
  Box("通讯录查询框")->setText(QStringLiteral("张"));
  Click("通讯录_查询按钮");
  // One notice comes from reloading the list and one from the search, and the list keeps its old
  // row.
  EXPECT_EQ(dialogs.Notices(), QStringList(2, QStringLiteral("读取联系人信息失败！")));
  EXPECT_EQ(Names(), QStringList{QStringLiteral("张三")});
}

// With enough rows for the vertical scroll bar, a click on the group cell at the right edge leaves
// the star column and the others under their headers; the hits of a search open at their first
// row, not where the list was.
TEST_F(AddressBookTest, ListNeverScrollsSidewaysAndSearchHitsOpenAtTheTop) {
  // Sixty rows are enough to bring up the vertical scroll bar the helper needs.
  for (int i = 0; i < 60; ++i) Insert(QStringLiteral("联系人%1").arg(i), QStringLiteral("朋友"));
  page->Open();
  QTreeWidget *list = page->List();
  test::ExpectClickAndStepKeepColumnsInPlace(list, 7);
  // The helper may stop on a fatal failure, so the test returns before running the search check on
  // a broken list.
  if (HasFatalFailure()) return;
  test::ExpectSearchHitsOpenAtTheTop(list, 60, [&] {
    Box("通讯录查询框")->setText(QStringLiteral("联系人"));
    Click("通讯录_查询按钮");
  });
}

TEST_F(AddressBookTest, HeaderChoicesSwitchTheShownColumns) {
  Insert(QStringLiteral("甲"), QVariant(), QStringLiteral("1"));
  page->Open();
  QTreeWidget *list = page->List();
  // A hidden column counts as width 0, so one check covers both hiding and width.
  auto shown = [list](int column) {
    return list->isColumnHidden(column) ? 0 : list->columnWidth(column);
  };
  EXPECT_EQ(shown(2), 130);
  EXPECT_EQ(shown(3), 0);

  Choose("电话选择框", 1);
  EXPECT_EQ(shown(2), 0);
  EXPECT_EQ(shown(3), 130);
  EXPECT_EQ(FindControl<QLabel>(host.get(), QStringLiteral("电话标签"))->text(),
            QStringLiteral("公司电话"));
  // After a choice in the header, focus goes back to the list.
  EXPECT_EQ(QApplication::focusWidget(), list);
  EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("company 1"));
  Choose("电话选择框", 0);
  EXPECT_EQ(shown(2), 130);
  EXPECT_EQ(shown(3), 0);

  const int mobileColumns[] = {4, 5, 6};
  const char *labels[] = {"手机", "传真", "公司传真"};
  // Starting at item 2 means the first choice moves away from the default item 0, so each step
  // changes which column is shown.
  for (int item : {2, 1, 0}) {
    Choose("手机选择框", item);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shown(mobileColumns[i]), i == item ? 130 : 0) << item;
    EXPECT_EQ(FindControl<QLabel>(host.get(), QStringLiteral("手机标签"))->text(),
              QString::fromUtf8(labels[item]));
  }
}

TEST_F(AddressBookTest, GroupFilterListsEachGroupAndAnEmptyItemForNoGroup) {
  Insert(QStringLiteral("a"), QStringLiteral("it's"));
  // A NULL group and an empty group both fall into the single empty item, as the choice of item 1
  // shows.
  Insert(QStringLiteral("b"));  // Null group
  Insert(QStringLiteral("c"), QString(""));
  Insert(QStringLiteral("d"), QStringLiteral("it's"));
  page->Open();
  page->OpenGroupFilter();
  QComboBox *filter = Choice("分类选择框");
  ASSERT_EQ(filter->count(), 3);
  EXPECT_EQ(filter->itemText(0), QStringLiteral("全部"));
  EXPECT_EQ(filter->itemText(1), QString());
  EXPECT_EQ(filter->itemText(2), QStringLiteral("it's"));
  // The drop-down list is closed before the choices are made in code.
  filter->hidePopup();

  Choose("分类选择框", 2);
  EXPECT_EQ(Names(), QStringList({QStringLiteral("a"), QStringLiteral("d")}));
  Choose("分类选择框", 1);
  EXPECT_EQ(Names(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
  Choose("分类选择框", 0);
  EXPECT_EQ(page->List()->topLevelItemCount(), 4);
  EXPECT_TRUE(page->List()->isVisible());
}

TEST_F(AddressBookTest, DeletingAsksAndRemovesTheRow) {
  Insert(QStringLiteral("甲"));
  Insert(QStringLiteral("乙"));
  page->Open();
  // With no row selected, delete only gives a notice.
  Click("通讯录_删除按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("请选择要删除的联系人！")});
  dialogs.Clear();
  Select(1);
  dialogs.QueueAnswer(false);
  // Answering no leaves both rows; answering yes removes the selected second row, 乙.
  Click("通讯录_删除按钮");
  EXPECT_EQ(dialogs.Questions(), QStringList{QStringLiteral("是否真的要删除该联系人信息！")});
  EXPECT_EQ(page->List()->topLevelItemCount(), 2);
  dialogs.Clear();
  dialogs.QueueAnswer(true);
  Click("通讯录_删除按钮");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("删除联系人成功！")});
  EXPECT_EQ(Names(), QStringList{QStringLiteral("甲")});
  EXPECT_EQ(store.LoadContactList().value().size(), 1u);
}

// Enter moves focus down the chain, and leaving 备注框 switches to the company panel; at the last box
// Enter stays put.
TEST_F(AddressBookTest, EnterMovesThroughEveryFieldAndTheCompanyPanel) {
  page->AddContact();
  const char *chain[] = {
      "姓名框", "性别框1",    "生日_年框",  "生日_月框",  "生日_日框",  "分组框",     "QQ框",
      "MSN框",  "手机框",     "电话框",     "传真框",     "邮编框",     "电子邮箱框", "家庭地址框",
      "备注框", "公司名称框", "部门名称框", "职务名称框", "公司电话框", "公司传真框", "公司地址框"};
  Box("姓名框")->setFocus();
  // Stopping at i + 1 < size keeps chain[i + 1] in range.
  for (size_t i = 0; i + 1 < std::size(chain); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), Box(chain[i + 1])) << chain[i];
    if (QString::fromUtf8(chain[i + 1]).startsWith(u"生日")) {
      // Entering a birthday box selects its whole text, so typing replaces it.
      EXPECT_EQ(Box(chain[i + 1])->selectedText(), Box(chain[i + 1])->text()) << chain[i + 1];
    }
  }
  EXPECT_TRUE(page->Editor()->CompanyPanelShown());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the end of the chain
  EXPECT_EQ(QApplication::focusWidget(), Box("公司地址框"));

  auto *toggle = FindControl<QLabel>(host.get(), QStringLiteral("转换标签"));
  EXPECT_EQ(toggle->text(), QStringLiteral("个人信息"));
  // The toggle label swaps its text and moves focus to the first box of the panel it shows.
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(page->Editor()->CompanyPanelShown());
  EXPECT_EQ(toggle->text(), QStringLiteral("公司信息"));
  EXPECT_EQ(QApplication::focusWidget(), Box("姓名框"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_TRUE(page->Editor()->CompanyPanelShown());
  EXPECT_EQ(QApplication::focusWidget(), Box("公司名称框"));
}

TEST_F(AddressBookTest, InputLimitsCountGbkBytes) {
  page->AddContact();
  const struct {
    const char *box;
    int bytes;
  } limits[] = {{"姓名框", 20},     {"分组框", 12},     {"QQ框", 30},      {"邮编框", 20},
                {"电子邮箱框", 60}, {"部门名称框", 30}, {"公司地址框", 60}};
  for (const auto &l : limits) {
    QLineEdit *box = Box(l.box);
    box->clear();
    box->insert(QString(l.bytes, QChar(u'名')));  // as a paste or an input method commits it
    // The limits count GBK bytes, and 名 takes two, so a 20-byte box keeps 20 / 2 = 10 characters
    // of a 20-character insert.
    EXPECT_EQ(box->text(), QString(l.bytes / 2, QChar(u'名'))) << l.box;
  }
}

TEST_F(AddressBookTest, FieldsStoredLongerThanTheEditorTakesAreSavedAsTheyWereUnlessTyped) {
  // As the conversion of old data stores them.
  const QString name(20, QChar(u'名'));
  const QString group(14, QChar(u'组'));
  const QString remarks(600, QChar(u'注'));
  const QString company(40, QChar(u'司'));
  ASSERT_TRUE(
      connection.Execute(QStringLiteral("insert into txlsj (xm, fz, bz, gsmc) values (?, ?, ?, ?)"),
                         {name, group, remarks, company}));
  page->Open();
  Select(0);
  Click("通讯录_修改按钮");
  ASSERT_TRUE(page->Editor()->isVisible());
  EXPECT_EQ(Box("姓名框")->text(), name);
  Box("手机框")->setFocus();
  // Typing only in the mobile box changes the record without touching the long fields, which are
  // saved unchanged.
  QTest::keyClicks(Box("手机框"), QStringLiteral("13900000000"));
  // A field the user types in keeps to its limit.
  Box("公司名称框")->setFocus();
  QTest::keyClick(Box("公司名称框"), Qt::Key_End);
  // Typing at the end of a field already over its limit cuts it to the limit: 40 characters of 司
  // become 30, and the x is not kept.
  QTest::keyClicks(Box("公司名称框"), QStringLiteral("x"));
  Click("确定按钮1");
  EXPECT_EQ(dialogs.Notices(), QStringList{QStringLiteral("修改联系人信息成功！")});

  DbRecordset check;
  check.Attach(connection);
  ASSERT_TRUE(check.OpenSql(QStringLiteral("select * from txlsj")));
  EXPECT_EQ(check.GetText("xm"), name);
  EXPECT_EQ(check.GetText("fz"), group);
  EXPECT_EQ(check.GetText("bz"), remarks);
  EXPECT_EQ(check.GetText("sj"), QStringLiteral("13900000000"));
  EXPECT_EQ(check.GetText("gsmc"), QString(30, QChar(u'司')));
}

}  // namespace
}  // namespace quellora::test
