/*
 * Tests SkinPage in a fresh home folder that holds the built-in skin files and a settings file
 * naming 紫色, with the store loaded from purple.cskn. The page's callbacks are wired to counters
 * and a notice list, so each test can see how often all windows were reskinned, how often the list
 * was shown and what the user was told. Tests click the skin check boxes, then check the store's
 * 皮肤名称 item, the settings value, which box is checked and the files on disk.
 */
#include "Controls.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "skin/SkinButton.h"
#include "skin/SkinPage.h"
#include "skin/SkinPainter.h"
#include "skin/SkinStore.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace quellora {
namespace {

using test::FindControl;

// The members are built in declaration order. home must come before skinDir and settings, and
// store before the painter that takes it.
struct PageFixture {
  QString home = test::FreshFolder(QStringLiteral("home"));
  QString skinDir = home + QStringLiteral("/Skin");
  SettingsStore settings{home + QStringLiteral("/config.ini")};
  SkinStore store;
  SkinPainter painter{store};
  int reskins = 0;
  int lists = 0;
  QStringList notices;
  std::unique_ptr<SkinPage> page;

  // The files, the setting and the loaded skin are all in place before the page is built, so the
  // page finds purple chosen.
  PageFixture() {
    EXPECT_TRUE(WriteBuiltInSkins(skinDir));
    EXPECT_TRUE(WriteText(settings, settingkeys::kSkinName, QStringLiteral("紫色")));
    store.Load(skinDir + QStringLiteral("/purple.cskn"), kSkinVersionText);
    SkinPage::Wiring w{.settings = settings,
                       .store = store,
                       .painter = painter,
                       .skinDir = skinDir,
                       .reskinAll = [this] { ++reskins; },
                       .showList = [this] { ++lists; },
                       .notice = [this](const QString &message) { notices << message; }};
    // The wiring is moved into the page, which gets no parent; the unique_ptr owns it.
    page = std::make_unique<SkinPage>(std::move(w), nullptr);
    page->show();
  }
  SkinButton *Box(const char *name) {
    return FindControl<SkinButton>(page.get(), QString::fromUtf8(name));
  }
  // A box counts as checked by the painter's reading, not by a Qt check state.
  bool Checked(const char *name) { return SkinPainter::IsChecked(page.get(), Box(name)); }
};

TEST(SkinPageTest, ShowsThreePreviewsAndChecksTheSkinInUse) {
  PageFixture f;
  // Each preview label has a fixed place and holds a 115x72 pixmap, the size of the skin's 皮肤预览
  // picture.
  const QList<QPair<const char *, QRect>> previews{{"图片框1", {29, 96, 115, 72}},
                                                   {"图片框2", {165, 96, 115, 72}},
                                                   {"图片框3", {303, 96, 115, 72}}};
  for (const auto &[name, rect] : previews) {
    auto *picture = FindControl<QLabel>(f.page.get(), QString::fromUtf8(name));
    EXPECT_EQ(picture->geometry(), rect);
    EXPECT_EQ(picture->pixmap().size(), QSize(115, 72));
  }
  EXPECT_TRUE(f.Checked("紫色皮肤选择框"));
  EXPECT_FALSE(f.Checked("蓝色皮肤选择框"));
  EXPECT_FALSE(f.Checked("橙色皮肤选择框"));
  EXPECT_EQ(f.Box("橙色皮肤选择框")->text(), QStringLiteral("橙色皮肤"));
}

TEST(SkinPageTest, ClickingTheCheckedPurpleBoxReloadsItAndReturnsToTheList) {
  PageFixture f;
  // The purple file on disk now holds other colours: only a real reload can show them.
  QFile::remove(f.skinDir + QStringLiteral("/purple.cskn"));
  QFile::copy(f.skinDir + QStringLiteral("/orange.cskn"),
              f.skinDir + QStringLiteral("/purple.cskn"));
  const QByteArray configBefore = test::FileBytes(f.home + QStringLiteral("/config.ini"));

  // Clicking the box that is already checked still reloads from disk: the store now reports 橙色,
  // because purple.cskn holds orange's bytes.
  QTest::mouseClick(f.Box("紫色皮肤选择框"), Qt::LeftButton);

  EXPECT_EQ(f.store.Item(QStringLiteral("皮肤名称")), QStringLiteral("橙色").toUtf8());
  EXPECT_TRUE(f.Checked("紫色皮肤选择框"));
  EXPECT_EQ(ReadText(f.settings, settingkeys::kSkinName), QStringLiteral("紫色"));
  QFile in(f.home + QStringLiteral("/config.ini"));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The settings file is byte for byte unchanged, so choosing the skin in use writes nothing.
  EXPECT_EQ(in.readAll(), configBefore);
  // Even a reload of the same skin reskins all windows once and returns to the list once.
  EXPECT_EQ(f.reskins, 1);
  EXPECT_EQ(f.lists, 1);
}

TEST(SkinPageTest, ChoosingAnotherSkinRecordsItAndChecksOnlyThatBox) {
  PageFixture f;
  QTest::mouseClick(f.Box("蓝色皮肤选择框"), Qt::LeftButton);
  EXPECT_EQ(ReadText(f.settings, settingkeys::kSkinName), QStringLiteral("蓝色"));
  EXPECT_EQ(f.store.Item(QStringLiteral("皮肤名称")), QStringLiteral("蓝色").toUtf8());
  EXPECT_FALSE(f.Checked("紫色皮肤选择框"));
  EXPECT_TRUE(f.Checked("蓝色皮肤选择框"));
  EXPECT_FALSE(f.Checked("橙色皮肤选择框"));

  QTest::mouseClick(f.Box("橙色皮肤选择框"), Qt::LeftButton);
  EXPECT_EQ(ReadText(f.settings, settingkeys::kSkinName), QStringLiteral("橙色"));
  EXPECT_FALSE(f.Checked("蓝色皮肤选择框"));
  EXPECT_TRUE(f.Checked("橙色皮肤选择框"));
  // Two choices give two returns to the list. No notice appears, because the files are whole.
  EXPECT_EQ(f.lists, 2);
  EXPECT_EQ(f.notices, QStringList());
}

// A damaged file of the skin chosen: the user is told, the file is mended and the skin that is
// ticked is the skin that shows.
TEST(SkinPageTest, ChoosingADamagedSkinRepairsItAndShowsIt) {
  PageFixture f;
  const QString blue = f.skinDir + QStringLiteral("/blue.cskn");
  {
    QFile out(blue);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Seven bytes of text make blue.cskn unreadable as a skin.
    out.write("damaged");
  }
  QTest::mouseClick(f.Box("蓝色皮肤选择框"), Qt::LeftButton);
  EXPECT_TRUE(f.Checked("蓝色皮肤选择框"));
  EXPECT_EQ(f.store.Item(QStringLiteral("皮肤名称")), QStringLiteral("蓝色").toUtf8());
  // There is exactly one notice, and it names the damaged file's path.
  ASSERT_EQ(f.notices.size(), 1);
  EXPECT_TRUE(f.notices[0].contains(blue)) << f.notices[0].toStdString();
  QFile in(blue);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The file is rewritten with the program's own copy of the blue skin.
  EXPECT_EQ(in.readAll(), BuiltInSkin(QStringLiteral("blue.cskn")));
}

}  // namespace
}  // namespace quellora
