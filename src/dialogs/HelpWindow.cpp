/*
 * Builds the help window: a topic tree on the left and, on the right, a tab widget with its tabs
 * hidden, holding one scrollable rich-text page per kPages entry. Each tree item stores its page's
 * name under Qt::UserRole. Choosing an item shows the tab whose object name matches, while a
 * parent item without a page leaves the current page as it is. The 查看 page also carries a legend
 * of the list's state pictures. The window fades in when built, and its close button starts a
 * fade-out whose end closes and deletes it.
 */
#include "dialogs/HelpWindow.h"

#include "widgets/GraphicButton.h"
#include "widgets/WindowChrome.h"
#include "widgets/WindowFader.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quellora {
namespace {

struct HelpPage {
  const char *name;
  const char *text;
};

// Rich text of every page; the tree names the page each topic shows.
const HelpPage kPages[] = {
    {"欢迎",
     "<h3>欢迎使用 Quellora</h3>"
     "<p>Quellora 是一个桌面提醒程序。它常驻在通知区域，按您设定的时间弹出提醒、播放声音、"
     "打开程序或网页，也可以定时关机、注销、重启、关闭显示器或锁定计算机。</p>"
     "<p>"
     "提醒可以是一次性的，也可以按天、周、月、年或循环重复；每月和每年的提醒还可以按农历日期设置。"
     "此外还有月历、通讯录、记事本和数据备份功能。</p>"
     "<p>请从左边的目录中选择要查看的帮助内容。</p>"},
    {"协议",
     "<h3>许可协议</h3>"
     "<p>Quellora "
     "按“原样”提供，不附带任何明示或暗示的担保，包括但不限于适销性和特定用途适用性的担保。"
     "在任何情况下，作者均不对因使用本程序而产生的任何损失承担责任。</p>"
     "<p>您可以在个人计算机上自由使用本程序。提醒、通讯录和记事本数据只保存在您自己的计算机上，"
     "请定期使用“高级设置”页中的备份功能保存数据。</p>"
     "<p>使用本程序即表示您接受以上条款。</p>"},
    {"查看",
     "<h3>查看提醒</h3>"
     "<p>提醒列表前的星形图标表示提醒的状态：</p>"},
    {"添加",
     "<h3>添加提醒</h3>"
     "<p>日期栏前的星形图标用来选择公历或农历日期，时间栏前的星形图标用来选择普通时间或倒计时。"
     "单击图标即可切换。</p>"
     "<p>"
     "选择提醒方式（一次、每天、每周、每月、每年或循环）和提醒任务后，填写提醒内容，按“确定”保存。<"
     "/p>"},
    {"添加1",
     "<h3>添加提醒（续）</h3>"
     "<p>"
     "可以为提醒设置提前时间、重复次数和间隔，也可以指定提醒时播放的声音文件、运行的程序或打开的网"
     "页。</p>"
     "<p>选中“密码保护”的提醒，修改、删除和查看内容时都需要输入密码。</p>"},
    {"删除",
     "<h3>删除提醒</h3>"
     "<p>在提醒列表中选中要删除的提醒，按“删除”按钮并确认即可。</p>"
     "<p>按住 Ctrl 键单击可以选中多个提醒，一次删除。</p>"},
    {"通讯录",
     "<h3>通讯录</h3>"
     "<p>单击列表的列标题可以快速查看该联系人的完整信息。</p>"
     "<p>查询框只按姓名查找联系人。</p>"},
    {"记事本", "<p>暂时没有[记事本]帮助说明，会在以后版本中添加！</p>"},
    {"设置", "<p>暂时没有[设置]帮助说明，会在以后版本中添加！</p>"},
};

// The legend of the 查看 page, between its heading and its closing notes: each state with the
// list's picture of it for a Gregorian and for a lunar reminder.
struct StateLegend {
  int icon;  // the image number of the Gregorian reminder; the lunar one is 4 more
  const char *text;
};
// Each row shows image n and n + 4; for example 正常 shows images 0 and 4.
const StateLegend kStates[] = {
    {0, "正常 / 正常(农历)：提醒有效，将按时提醒；"},
    {2, "重复 / 重复(农历)：提醒正在按设定的次数重复；"},
    {3, "暂停 / 暂停(农历)：提醒已暂停，到时不会提醒；"},
    {1, "过期提醒状态 / 过期提醒状态(农历)：提醒时间已过，不会再提醒。"},
};
const char *const kViewNotes =
    "<p>提醒内容较长时，单击列表的列标题可以在单独的窗口中查看完整内容。</p>"
    "<p>在提醒上单击鼠标右键，可以设置提醒的状态（正常或暂停）。</p>";

struct HelpTopic {
  const char *topic;
  const char *page;  // null: a parent that changes nothing when chosen
  int level;
};

// A level-2 entry hangs under the latest level-1 entry before it, so the order matters: every
// level-2 entry here sits under 操作指南.
const HelpTopic kTopics[] = {
    {"欢迎使用", "欢迎", 1}, {"许可协议", "协议", 1}, {"操作指南", nullptr, 1},
    {"查看", "查看", 2},     {"添加", "添加", 2},     {"添加1", "添加1", 2},
    {"删除", "删除", 2},     {"通讯", "通讯录", 2},   {"记事", "记事本", 2},
    {"设置", "设置", 2},
};

QLabel *TextLabel(const QString &text) {
  auto *label = new QLabel(text);
  label->setWordWrap(true);
  // Rich text is forced so the h3 and p markup renders instead of showing as text.
  label->setTextFormat(Qt::RichText);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  label->setContentsMargins(10, 6, 10, 6);
  return label;
}

QWidget *MakePage(const HelpPage &page) {
  auto *area = new QScrollArea;
  area->setObjectName(QString::fromUtf8(page.name));
  area->setFrameShape(QFrame::NoFrame);
  // A resizable widget lets the label follow the area's width, which word wrap needs.
  area->setWidgetResizable(true);
  area->setWidget(TextLabel(QString::fromUtf8(page.text)));
  return area;
}

// The 查看 page: its text with the state pictures of the list in a legend.
QWidget *MakeViewPage(const HelpPage &page, const std::vector<QPixmap> &icons) {
  auto *area = new QScrollArea;
  area->setObjectName(QString::fromUtf8(page.name));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(TextLabel(QString::fromUtf8(page.text)));
  auto *legend = new QGridLayout;
  legend->setContentsMargins(20, 0, 10, 0);
  legend->setHorizontalSpacing(6);
  legend->setVerticalSpacing(4);
  int row = 0;
  for (const StateLegend &state : kStates) {
    for (const int lunar : {0, 1}) {
      const int number = state.icon + 4 * lunar;
      auto *picture = new QLabel;
      picture->setObjectName(QStringLiteral("状态图标%1").arg(number));
      picture->setFixedSize(16, 16);
      picture->setAlignment(Qt::AlignCenter);
      // A picture number beyond the given icons leaves an empty 16×16 cell, so a short icon list
      // only leaves gaps.
      if (number < static_cast<int>(icons.size())) picture->setPixmap(icons[number]);
      // Column 0 holds the Gregorian picture and column 1 the lunar one; column 2, the text, takes
      // the spare width.
      legend->addWidget(picture, row, lunar);
    }
    auto *text = new QLabel(QString::fromUtf8(state.text));
    text->setWordWrap(true);
    legend->addWidget(text, row, 2);
    ++row;
  }
  legend->setColumnStretch(2, 1);
  column->addLayout(legend);
  column->addWidget(TextLabel(QString::fromUtf8(kViewNotes)));
  // The stretch keeps the legend and notes at the top of a tall page.
  column->addStretch(1);
  area->setWidget(content);
  return area;
}

}  // namespace

HelpWindow::HelpWindow(const std::vector<QPixmap> &stateIcons, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      tree_(new QTreeWidget(this)),
      pages_(new QTabWidget(this)),
      fader_(new WindowFader(this, QStringLiteral("时钟1"), QStringLiteral("时钟2"))) {
  setObjectName(QStringLiteral("HelpWindow"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kWidth, kHeight);
  chrome_ = new WindowChrome(this, QStringLiteral("帮助说明"));

  tree_->setObjectName(QStringLiteral("树型框1"));
  tree_->setGeometry(8, 34, 118, 356);
  tree_->setHeaderHidden(true);
  tree_->setIndentation(14);
  QTreeWidgetItem *parentItem = nullptr;
  for (const HelpTopic &t : kTopics) {
    // A level-2 entry with no level-1 entry before it would become top-level rather than crash.
    auto *item = t.level == 1 || parentItem == nullptr ? new QTreeWidgetItem(tree_)
                                                       : new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromUtf8(t.topic));
    // A topic without a page stores an empty string, which ShowTopic ignores.
    item->setData(0, Qt::UserRole, t.page ? QString::fromUtf8(t.page) : QString());
    if (t.level == 1) parentItem = item;
  }
  tree_->expandAll();
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *item) { ShowTopic(item); });

  auto *pageFrame = new QFrame(this);
  pageFrame->setObjectName(QStringLiteral("页框"));
  pageFrame->setGeometry(132, 32, 498, 362);
  // The tab widget is reparented into the frame and placed inside its one-pixel border.
  pages_->setParent(pageFrame);
  pages_->setObjectName(QStringLiteral("选择夹1"));
  pages_->setGeometry(1, 1, 496, 360);
  pages_->tabBar()->hide();  // the tree chooses the page, never the tabs
  for (const HelpPage &page : kPages) {
    // Pages are matched by name, so only 查看 is built with the legend.
    const bool view = QString::fromUtf8(page.name) == u"查看";
    // The tab titles are never seen; the page's name, also set as its object name by MakePage and
    // MakeViewPage, is what ShowTopic searches for.
    pages_->addTab(view ? MakeViewPage(page, stateIcons) : MakePage(page),
                   QString::fromUtf8(page.name));
  }

  auto *close = new GraphicButton(QStringLiteral("关闭按钮"), QString(), this, ChromeIcon::Close);
  chrome_->PlaceTitleButton(close, 1);
  connect(close, &QAbstractButton::clicked, this, &HelpWindow::BeginClose);
  // Present for the look of the strip only; it does nothing.
  auto *minimise =
      new GraphicButton(QStringLiteral("最小化按钮"), QString(), this, ChromeIcon::Minimise);
  minimise->hide();

  chrome_->SetChromePainter(&chrome_->Painter());
  // Selecting the first topic fires currentItemChanged, so the tree and the shown page start out
  // in agreement.
  tree_->setCurrentItem(tree_->topLevelItem(0));

  // The end of the fade-out closes the window, and WA_DeleteOnClose then deletes it.
  connect(fader_, &WindowFader::FadedOut, this, &QWidget::close);
  // Opacity is set to 0 before the fade-in, so the window does not appear at full strength first.
  fader_->SetOpacity(0);
  fader_->FadeIn();

  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// These four calls pass straight through to the fader.
int HelpWindow::Opacity() const { return fader_->Opacity(); }
void HelpWindow::FadeInTick() { fader_->FadeInStep(); }
void HelpWindow::FadeOutTick() { fader_->FadeOutStep(); }
void HelpWindow::BeginClose() { fader_->FadeOut(); }

QString HelpWindow::CurrentPage() const {
  QWidget *page = pages_->currentWidget();
  return page ? page->objectName() : QString();
}

void HelpWindow::ShowTopic(QTreeWidgetItem *item) {
  if (item == nullptr) return;
  const QString page = item->data(0, Qt::UserRole).toString();
  if (page.isEmpty()) return;
  for (int i = 0; i < pages_->count(); ++i) {
    // The loop does not stop at the first match, so if names repeated the last page would win;
    // every name in kPages is distinct.
    if (pages_->widget(i)->objectName() == page) pages_->setCurrentIndex(i);
  }
}

}  // namespace quellora
