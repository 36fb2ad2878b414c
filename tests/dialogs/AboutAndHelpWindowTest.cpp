/*
 * Drives AboutWindow and HelpWindow directly, calling their tick methods by hand instead of
 * waiting on the timers and finding controls by object name with FindControl. Self-deletion is
 * checked through a QPointer after the posted DeferredDelete events are sent. It covers the splash
 * ending after five ticks with its callback, the about box closing on a click, the help window
 * fading in and out, the tree topics choosing pages, and the pictures in the view page's legend.
 */
#include "Controls.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/HelpWindow.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace quellora {
namespace {

using test::FindControl;

TEST(AboutWindowTest, SplashEndsAfterTheFifthTick) {
  int ended = 0;
  // true makes this window the splash, and the callback counts how many times it ended.
  QPointer<AboutWindow> splash = new AboutWindow(QStringLiteral("4.05"), true, [&] { ++ended; });
  splash->show();
  EXPECT_EQ(FindControl<QLabel>(splash, QStringLiteral("版本标签"))->text(),
            QStringLiteral("4.05"));
  auto *timer = FindControl<QTimer>(splash, QStringLiteral("时钟1"));
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);

  // A click does nothing while it is the splash.
  QTest::mouseClick(splash, Qt::LeftButton);
  // Four ticks leave the splash open with no callback. The fifth runs the callback once.
  for (int i = 0; i < 4; ++i) splash->SplashTick();
  EXPECT_EQ(ended, 0);
  ASSERT_TRUE(splash->isVisible());

  splash->SplashTick();
  EXPECT_EQ(ended, 1);
  QTest::qWait(0);
  // The window deletes itself later; sending the posted DeferredDelete events runs that deletion
  // now, so the QPointer becomes null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

TEST(AboutWindowTest, AboutBoxClosesOnAClickAndRunsNoTimer) {
  QPointer<AboutWindow> about = new AboutWindow(QStringLiteral("4.05"), false, nullptr);
  about->show();
  // As an about box, the window has the timer but never starts it.
  EXPECT_FALSE(FindControl<QTimer>(about, QStringLiteral("时钟1"))->isActive());
  QTest::mouseClick(about, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(about.isNull());
}

TEST(HelpWindowTest, FadesInInTwentySixTicksAndOutInTwentySix) {
  QPointer<HelpWindow> help = new HelpWindow;
  help->show();
  EXPECT_EQ(help->size(), QSize(638, 400));
  EXPECT_EQ(help->Opacity(), 0);
  auto *fadeIn = FindControl<QTimer>(help, QStringLiteral("时钟1"));
  auto *fadeOut = FindControl<QTimer>(help, QStringLiteral("时钟2"));
  EXPECT_TRUE(fadeIn->isActive());
  EXPECT_EQ(fadeIn->interval(), 50);

  // Opacity rises by 10 per tick: 25 ticks give 250 and leave the timer running. The 26th tick
  // stops at 255, and the timer stops with it.
  for (int i = 0; i < 25; ++i) help->FadeInTick();
  EXPECT_EQ(help->Opacity(), 250);
  EXPECT_TRUE(fadeIn->isActive());
  help->FadeInTick();
  EXPECT_EQ(help->Opacity(), 255);
  EXPECT_FALSE(fadeIn->isActive());

  QTest::mouseClick(FindControl(help, QStringLiteral("关闭按钮")), Qt::LeftButton);
  EXPECT_TRUE(fadeOut->isActive());
  // The close button starts the fade-out, which falls by 10 from 255: 25 ticks give 5 with the
  // window still visible, and the 26th reaches 0 and deletes the window.
  for (int i = 0; i < 25; ++i) help->FadeOutTick();
  EXPECT_EQ(help->Opacity(), 5);
  EXPECT_TRUE(help->isVisible());
  help->FadeOutTick();
  EXPECT_EQ(help->Opacity(), 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(help.isNull());
}

TEST(HelpWindowTest, TopicsChooseTheirPages) {
  HelpWindow help;
  auto *tree = FindControl<QTreeWidget>(&help, QStringLiteral("树型框1"));
  EXPECT_EQ(help.CurrentPage(), QStringLiteral("欢迎"));
  struct TopicCase {
    const char *topic;
    const char *page;
  };
  const TopicCase cases[] = {
      {"许可协议", "协议"}, {"通讯", "通讯录"},    {"记事", "记事本"},
      {"添加1", "添加1"},   {"操作指南", "添加1"},  // a parent changes nothing
      {"设置", "设置"}};
  for (const TopicCase &c : cases) {
    const auto found =
        tree->findItems(QString::fromUtf8(c.topic), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << c.topic;
    tree->setCurrentItem(found.first());
    EXPECT_EQ(help.CurrentPage(), QString::fromUtf8(c.page)) << c.topic;
  }
  // The 记事本 page holds only a placeholder notice.
  auto *notebook = FindControl<QWidget>(&help, QStringLiteral("记事本"));
  const auto labels = notebook->findChildren<QLabel *>();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_TRUE(labels.first()->text().contains(
      QStringLiteral("暂时没有[记事本]帮助说明，会在以后版本中添加！")));
}

// The legend of the 查看 page shows each state beside the pictures the list gives it, the
// Gregorian one and then the lunar one.
TEST(HelpWindowTest, ViewPageLegendShowsTheListsStatePictures) {
  // Ten 13×13 pictures, each 36 hue degrees from the next, so no two of them compare equal.
  std::vector<QPixmap> icons;
  for (int i = 0; i < 10; ++i) {
    QPixmap picture(13, 13);
    picture.fill(QColor::fromHsv(i * 36, 255, 200));
    icons.push_back(picture);
  }
  HelpWindow help(icons);
  auto *page = FindControl<QWidget>(&help, QStringLiteral("查看"));
  struct Row {
    const char *state;
    int gregorian, lunar;
  };
  // Each row pairs a state's label with the indices of its Gregorian and lunar pictures. The
  // control named 状态图标N must show icons[N].
  const Row rows[] = {{"正常 / 正常(农历)", 0, 4},
                      {"重复 / 重复(农历)", 2, 6},
                      {"暂停 / 暂停(农历)", 3, 7},
                      {"过期提醒状态 / 过期提醒状态(农历)", 1, 5}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.state);
    const auto texts = page->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](QLabel *l) {
      return l->text().startsWith(QString::fromUtf8(row.state));
    }));
    for (const int number : {row.gregorian, row.lunar}) {
      auto *picture = FindControl<QLabel>(page, QStringLiteral("状态图标%1").arg(number));
      // QPixmap has no equality operator, so the comparison is made on QImage.
      EXPECT_EQ(picture->pixmap().toImage(), icons[number].toImage()) << number;
    }
  }
}

}  // namespace
}  // namespace quellora
