/*
 * Builds the frameless main window from a title strip of icon buttons, a navigation column of
 * eight buttons, and page frames that all sit at one corner, and switches among the frames by page
 * key. Frames are kept in a hash by object name, and InstallPage puts a page class in place of the
 * placeholder of the same name. ShowPage hides every frame, empties the password boxes, stops the
 * running-time timer, then shows one frame and writes its caption. Button clicks and page signals
 * reach a ShellCommands object that the constructor creates last, after MainWindowPages has
 * installed its pages.
 */
#include "app/MainWindow.h"

#include "app/ProgramControl.h"
#include "lock/LoginPage.h"
#include "lock/PasswordChangePage.h"
#include "maintenance/OldDataConversion.h"
#include "reminderui/ReminderListAccess.h"
#include "widgets/GraphicButton.h"
#include "widgets/PageFrameWidget.h"
#include "widgets/WindowChrome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace quellora {
namespace {

// One row of the page table. Add and Modify share one frame and differ only in caption, so
// IsPageShown(Add) is also true while Modify shows.
struct PageEntry {
  PageKey key;
  const char *frame;
  const char *caption;
};

// The page table: which frame each key shows and the caption written above it.
const PageEntry kPages[] = {
    {PageKey::List, "提醒框", "提醒列表"},
    {PageKey::Add, "添加提醒框", "添加提醒"},
    {PageKey::Modify, "添加提醒框", "修改提醒"},
    {PageKey::Login, "密码登录框", "密码验证"},
    {PageKey::Settings, "高级设置框", "高级设置"},
    {PageKey::AddressBook, "通讯录框", "通讯录"},
    {PageKey::Notebook, "记事本框", "记事本"},
    {PageKey::Skin, "皮肤框", "皮肤选择"},
    {PageKey::ChangePassword, "密码修改框", "密码修改"},
    {PageKey::Conversion, "转换数据框", "转换数据"},
    {PageKey::Calendar, "月历框", "桌面日历"},
};

// Every frame ShowPage hides, in the order of the page model.
const char *const kAllFrames[] = {"提醒框",   "添加提醒框", "密码登录框",   "高级设置框",
                                  "通讯录框", "记事本框",   "添加通讯录框", "添加记事框",
                                  "皮肤框",   "密码修改框", "转换数据框",   "月历框"};

// Linear search of kPages. A key without a row gives null: ShowPage then stops after hiding
// everything, and IsPageShown returns false.
const PageEntry *FindPage(PageKey key) {
  for (const PageEntry &p : kPages) {
    if (p.key == key) return &p;
  }
  return nullptr;
}

// The older-version data sets, in the order their strips are stacked on the conversion page and
// checked by ChooseFirstPage.
constexpr DataSet kOldDataSets[] = {DataSet::Reminders, DataSet::AddressBook, DataSet::Notebook};

// The corner shared by every page frame; the navigation column also starts at kPageTop.
constexpr int kPageLeft = 91;
constexpr int kPageTop = 41;

}  // namespace

MainWindow::MainWindow(PasswordLock &lock, DialogService &dialogs, MainWindowPages &pages,
                       ProgramControl &program, const QString &initialPassword, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), lock_(lock), program_(program) {
  setObjectName(QStringLiteral("MainWindow"));
  setFixedSize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, QStringLiteral("Quellora"));

  // BuildPages runs while caption_ is still null, which is why InstallPage checks it before
  // raising the caption.
  BuildPages(initialPassword);
  BuildNavigation();
  BuildTitleStrip();

  runningTimeTimer_ = new QTimer(this);
  runningTimeTimer_->setObjectName(QStringLiteral("启动时间时钟"));
  // Started and stopped only by ShowPage, so it runs only while the settings page shows.
  runningTimeTimer_->setInterval(1000);

  chrome_->SetChromePainter(&chrome_->Painter());
  caption_->raise();
  // The buttons and pages above reach the commands only when used, after this.
  commands_ =
      std::make_unique<ShellCommands>(lock_, dialogs, *this, pages.InstallPages(*this), program_);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildTitleStrip() {
  struct TitleButton {
    const char *name;
    const char *tip;
    ChromeIcon icon;
    int slot;
  };
  // Slots count from the right: left to right the strip reads 时钟, 月历, 皮肤, 帮助, 最小化, 关闭.
  const TitleButton buttons[] = {{"关闭按钮", "关闭", ChromeIcon::Close, 1},
                                 {"最小化按钮", "最小化", ChromeIcon::Minimise, 2},
                                 {"帮助按钮", "帮助", ChromeIcon::Help, 3},
                                 {"皮肤按钮", "皮肤", ChromeIcon::Skin, 4},
                                 {"月历按钮", "月历", ChromeIcon::Calendar, 5},
                                 {"时钟按钮", "时钟", ChromeIcon::Clock, 6}};
  for (const TitleButton &b : buttons) {
    auto *button = new GraphicButton(QString::fromUtf8(b.name), QString(), this, b.icon);
    // The buttons show only a small picture, so each says its name on hover.
    button->setToolTip(QString::fromUtf8(b.tip));
    chrome_->PlaceTitleButton(button, b.slot);
  }
  // Finds each button by object name among the window's children, so the names here must match the
  // table above for the connection to be made.
  auto on = [this](const char *name, auto slot) {
    connect(findChild<GraphicButton *>(QString::fromUtf8(name)), &QAbstractButton::clicked, this,
            slot);
  };
  // The close, skin and calendar buttons go through the commands, which exist before any click can
  // arrive. Help goes to the program control, and the clock only emits a signal.
  on("关闭按钮", [this] { commands_->CloseButton(); });
  on("最小化按钮", [this] { Minimise(); });
  on("皮肤按钮", [this] { commands_->Skin(); });
  on("帮助按钮", [this] { program_.OpenHelp(); });
  on("月历按钮", [this] { commands_->Calendar(); });
  on("时钟按钮", [this] { emit ClockButtonClicked(); });

  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("项目标签"));
  caption_->setAutoFillBackground(true);
  caption_->setContentsMargins(4, 0, 4, 0);
  caption_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  // Fixed position in the title area; SetCaption later lets the width follow the text and keeps
  // the height at 22.
  caption_->setGeometry(109, 30, 120, 22);
}

void MainWindow::BuildNavigation() {
  auto *column = new PageFrameWidget(QStringLiteral("外形框1"), this);
  column->setGeometry(9, kPageTop, 79, 300);
  struct NavButton {
    const char *name;
    const char *caption;
    void (ShellCommands::*command)();
  };
  const NavButton buttons[] = {{"查看按钮", "查看", &ShellCommands::View},
                               {"添加按钮", "添加", &ShellCommands::Add},
                               {"修改按钮", "修改", &ShellCommands::Modify},
                               {"删除按钮", "删除", &ShellCommands::Delete},
                               {"密码按钮", "密码", &ShellCommands::ChangePasswordPage},
                               {"通讯按钮", "通讯", &ShellCommands::AddressBook},
                               {"记事按钮", "记事", &ShellCommands::Notebook},
                               {"设置按钮", "设置", &ShellCommands::Settings}};
  // Buttons stack 32 apart from y 16, so the eighth sits at 16 + 7·32 = 240 and ends at 264,
  // inside the 300-high column.
  int y = 16;
  for (const NavButton &b : buttons) {
    auto *button =
        new GraphicButton(QString::fromUtf8(b.name), QString::fromUtf8(b.caption), column);
    button->setGeometry(8, y, 62, 24);
    y += 32;
    const auto command = b.command;
    // The member pointer is copied into the lambda and applied to *commands_ only at click time,
    // so commands_ need not exist yet when this runs.
    connect(button, &QAbstractButton::clicked, this, [this, command] { (*commands_.*command)(); });
  }
}

// An empty placeholder at the shared corner, hidden and registered by name, so that a page class
// can later take its place through InstallPage.
PageFrameWidget *MainWindow::AddFrame(const QString &name) {
  auto *frame = new PageFrameWidget(name, this);
  frame->move(kPageLeft, kPageTop);
  frame->hide();
  frames_.insert(name, frame);
  return frame;
}

// The login and password-change frames get their own classes at once, so their signals can be
// connected below. Every other name stays a placeholder for MainWindowPages to replace.
void MainWindow::BuildPages(const QString &initialPassword) {
  for (const char *name : kAllFrames) {
    const QString frameName = QString::fromUtf8(name);
    if (frameName == u"密码登录框") {
      loginPage_ = new LoginPage(initialPassword, this);
      InstallPage(loginPage_);
    } else if (frameName == u"密码修改框") {
      changePage_ = new PasswordChangePage(this);
      InstallPage(changePage_);
    } else {
      AddFrame(frameName);
    }
  }
  // The strips of the conversion page that offer the files of the older version; the page's
  // own class takes the frame's place when it is installed.
  QWidget *conversion = frames_.value(QStringLiteral("转换数据框"));
  // Each strip is 80 high and they stack 88 apart from y 24, at 24, 112 and 200. Each stays hidden
  // until ChooseFirstPage shows the ones whose data exists.
  int y = 24;
  for (const DataSet set : kOldDataSets) {
    auto *strip = new QFrame(conversion);
    strip->setObjectName(OldDataFrameName(set));
    strip->setGeometry(8, y, PageFrameWidget::kWidth - 16, 80);
    strip->hide();
    y += 88;
  }

  // A zero-size holder and line edit that are never visible; they exist only to take the focus in
  // FocusScratchBox.
  auto *holder = new QFrame(this);
  holder->setObjectName(QStringLiteral("框"));
  holder->setGeometry(0, 0, 0, 0);
  scratch_ = new QLineEdit(holder);
  scratch_->setObjectName(QStringLiteral("临时编辑框"));
  scratch_->setGeometry(0, 0, 0, 0);

  connect(loginPage_, &LoginPage::LoginRequested, this, [this] {
    // The password is read and the box emptied before Login runs, so the typed text is gone from
    // the box whatever Login does.
    const QString password = loginPage_->Password();
    loginPage_->ClearPassword();
    commands_->Login(password);
  });
  connect(loginPage_, &LoginPage::BackRequested, this, [this] { commands_->View(); });
  connect(loginPage_, &LoginPage::KeepLoginToggled, this,
          [this](bool keep) { commands_->KeepLoginClicked(keep); });
  connect(changePage_, &PasswordChangePage::ChangeRequested, this, [this] {
    // The boxes are emptied only when ChangePassword returns true; otherwise the input stays for
    // correction.
    if (commands_->ChangePassword(changePage_->OldPassword(), changePage_->NewPassword(),
                                  changePage_->Confirmation())) {
      changePage_->ClearBoxes();
    }
  });
  connect(changePage_, &PasswordChangePage::CancelRequested, this, [this] { commands_->View(); });
}

// A different widget already registered under the page's object name is scheduled for deletion.
// The page then takes its place at the shared corner, hidden and using the window's chrome
// painter. Installing the same page again keeps it.
void MainWindow::InstallPage(PageFrameWidget *page) {
  const QString name = page->objectName();
  if (QWidget *old = frames_.value(name); old != nullptr && old != page) old->deleteLater();
  page->setParent(this);
  page->move(kPageLeft, kPageTop);
  page->hide();
  frames_.insert(name, page);
  page->SetChromePainter(&chrome_->Painter());
  // Raised again so the caption stays above the newly parented page.
  if (caption_ != nullptr) caption_->raise();
}

QWidget *MainWindow::Frame(const QString &frameName) const { return frames_.value(frameName); }

// Finds a child of that name at any depth. A name that matches nothing, or a widget of another
// type, is left alone.
void MainWindow::ClearBox(const QString &name) {
  // Not every box a page switch empties is a one-line box: the note text is multi-line.
  QWidget *box = findChild<QWidget *>(name);
  if (auto *line = qobject_cast<QLineEdit *>(box)) {
    line->clear();
  } else if (auto *text = qobject_cast<QTextEdit *>(box)) {
    text->clear();
  } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
    plain->clear();
  }
}

void MainWindow::ShowPage(PageKey key) {
  // Hides through the fixed name list, which also covers the editor frames that have no page key.
  // A name with no frame is skipped.
  for (const char *name : kAllFrames) {
    if (QWidget *frame = frames_.value(QString::fromUtf8(name))) frame->hide();
  }
  if (auto *backupStrip = findChild<QWidget *>(QStringLiteral("备份密码验证框"))) {
    backupStrip->hide();
  }

  // Every page switch empties the password boxes, so no typed password outlives leaving its page.
  ClearBox(QStringLiteral("备份密码框"));
  for (const char *name : {"密码框", "原密码框", "新密码框", "确认密码框"}) {
    ClearBox(QString::fromUtf8(name));
  }
  // Stopped on every switch and restarted below only for the settings page.
  runningTimeTimer_->stop();

  const PageEntry *page = FindPage(key);
  if (page == nullptr) return;
  if (QWidget *frame = frames_.value(QString::fromUtf8(page->frame))) frame->show();
  SetCaption(QString::fromUtf8(page->caption));

  // Showing the login page also turns keep-login off, both on the page and in the lock.
  if (key == PageKey::Login) {
    loginPage_->FocusPassword();
    loginPage_->SetKeepLogin(false);
    lock_.ClearKeepLogin();
  } else if (key == PageKey::Settings) {
    runningTimeTimer_->start();
  } else if (key == PageKey::AddressBook) {
    // The address book opens on its list, with its editor frame hidden.
    if (QWidget *editor = frames_.value(QStringLiteral("添加通讯录框"))) editor->hide();
  }
  emit PageShown(key);
}

void MainWindow::SetCaption(const QString &caption) {
  caption_->setText(caption);
  caption_->adjustSize();
  caption_->resize(caption_->width(), 22);
  caption_->raise();
}

bool MainWindow::IsPageShown(PageKey key) const {
  const PageEntry *page = FindPage(key);
  if (page == nullptr) return false;
  QWidget *frame = frames_.value(QString::fromUtf8(page->frame));
  return frame != nullptr && !frame->isHidden();
}

void MainWindow::FocusScratchBox() { scratch_->setFocus(); }

void MainWindow::SetLoggedInTitle(bool loggedIn) {
  chrome_->SetTitle(loggedIn ? QStringLiteral("Quellora(已登录)") : QStringLiteral("Quellora"));
}

void MainWindow::OpenAddressBook() {
  caption_->setText(QStringLiteral("通讯录"));
  ShowPage(PageKey::AddressBook);
  // ShowPage empties only the password boxes, so the search box is cleared here and then focused,
  // letting typing go straight into the search.
  ClearBox(QStringLiteral("通讯录查询框"));
  if (auto *search = findChild<QLineEdit *>(QStringLiteral("通讯录查询框"))) search->setFocus();
}

void MainWindow::OpenNotebook() {
  caption_->setText(QStringLiteral("记事本"));
  ShowPage(PageKey::Notebook);
  // The note text is multi-line, which ClearBox handles alongside the one-line boxes.
  for (const char *name : {"标题框", "记事框", "记事本查询框"}) ClearBox(QString::fromUtf8(name));
  if (auto *search = findChild<QLineEdit *>(QStringLiteral("记事本查询框"))) search->setFocus();
}

void MainWindow::OpenCalendar() { ShowPage(PageKey::Calendar); }

// Shows only the strips of data sets that DetectOldData found. For example, finding just Notebook
// shows the third strip and opens the conversion page, while finding nothing opens the reminder
// list.
void MainWindow::ChooseFirstPage(const QString &home) {
  const std::vector<DataSet> found = DetectOldData(home);
  QWidget *conversion = frames_.value(QStringLiteral("转换数据框"));
  for (const DataSet set : kOldDataSets) {
    if (auto *strip = conversion->findChild<QWidget *>(OldDataFrameName(set))) {
      strip->setVisible(std::find(found.begin(), found.end(), set) != found.end());
    }
  }
  ShowPage(found.empty() ? PageKey::List : PageKey::Conversion);
}

void MainWindow::Minimise() {
  // Adds the minimised flag and keeps the other state flags. The window is then hidden unless a
  // hides-callback is set and returns false.
  setWindowState(windowState() | Qt::WindowMinimized);
  if (!minimiseHides_ || minimiseHides_()) hide();
}

}  // namespace quellora
