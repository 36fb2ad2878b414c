/*
 * Checks that SkinService skins each window the first time it is shown, and that ReskinAll after a
 * successful LoadFile reskins every such window and menu. WindowColourOf builds the expected
 * colour from the built-in skin file itself, so no colour is written into the test.
 */
#include "Controls.h"
#include "TestEnvironment.h"
#include "skin/SkinService.h"
#include "widgets/GraphicButton.h"
#include "widgets/WindowChrome.h"

#include <QMenu>
#include <QTest>

namespace quellora {
namespace {

QColor WindowColourOf(const QString &skinFile) {
  SkinStore store;
  store.LoadBytes(BuiltInSkin(skinFile), kSkinVersionText);
  SkinPainter painter(store);
  return painter.SkinColour(QStringLiteral("窗口底色"));
}

TEST(SkinServiceTest, WindowsTakeTheSkinAsTheyShowAndAgainAfterAChange) {
  SkinService skins;
  QList<QWidget *> firstShown;
  skins.SkinWindowsAsTheyShow([&](QWidget *w) { firstShown.append(w); });

  QWidget box;
  box.resize(249, 153);
  auto *chrome = new WindowChrome(&box, QStringLiteral("提示"));
  new GraphicButton(QStringLiteral("确定按钮"), QStringLiteral("确定"), &box);
  QMenu menu;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_EQ(&chrome->Painter(), skins.Chrome());
  EXPECT_EQ(box.palette().color(QPalette::Window), WindowColourOf(QStringLiteral("purple.cskn")));
  box.hide();
  box.show();
  EXPECT_EQ(firstShown, QList<QWidget *>{&box});

  const QString blueFile = test::FreshFolder() + QStringLiteral("/blue.cskn");
  // section(u'/', 0, -2) drops the file name, so "/tmp/a/blue.cskn" gives the folder "/tmp/a" to
  // write the built-in skins into.
  ASSERT_TRUE(WriteBuiltInSkins(blueFile.section(u'/', 0, -2)));
  // LoadFile gives an empty string on success and error words on failure.
  ASSERT_EQ(skins.LoadFile(blueFile), QString());
  skins.ReskinAll();
  const QColor blue = WindowColourOf(QStringLiteral("blue.cskn"));
  EXPECT_EQ(box.palette().color(QPalette::Window), blue);
  EXPECT_TRUE(
      menu.styleSheet().contains(skins.Painter().SkinColour(QStringLiteral("菜单底色")).name()));

  // A skin that fails to load, and is none of the built-in ones, leaves the one in use.
  EXPECT_FALSE(skins.LoadFile(QStringLiteral("/nonexistent.cskn")).isEmpty());
  skins.ReskinAll();
  EXPECT_EQ(box.palette().color(QPalette::Window), blue);
}

}  // namespace
}  // namespace quellora
