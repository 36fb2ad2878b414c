#include "TestEnvironment.h"
#include "TestFiles.h"
#include "skin/SkinFile.h"
#include "skin/SkinStore.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace quellora {
namespace {

// A well-formed skin of `count` items, the first being the version.
QList<SkinEntry> Items(int count, const QByteArray &version = "Quellora") {
  QList<SkinEntry> items{{QStringLiteral("皮肤版本"), version}};
  for (int i = 1; i < count; ++i) {
    items.append({QStringLiteral("项%1").arg(i), QByteArray::number(i * 1000)});
  }
  return items;
}

TEST(SkinFileTest, PicturesKeepEveryBytePatternIncludingTheOldSeparators) {
  QByteArray picture;
  for (int i = 0; i < 256; ++i) picture.append(static_cast<char>(i));
  // The separators of the marker layout, in UTF-8 and in GBK, and bytes that read like our own
  // signature and lengths.
  picture += QStringLiteral("◆※◇※").toUtf8();
  picture += QByteArray("\xa1\xf4\xa1\xf9\xa1\xf3\xa1\xf9", 8);
  picture += QByteArray("QLRSKIN\n\0\0\0\x01\xff\xff\xff\xff", 16);
  QList<SkinEntry> items = Items(80);
  items.insert(1, {QStringLiteral("左上"), picture});
  items.append({QStringLiteral("空"), QByteArray()});

  const auto decoded = DecodeSkin(EncodeSkin(items));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, items);

  SkinStore store;
  EXPECT_EQ(store.LoadBytes(EncodeSkin(items), kSkinVersionText), SkinLoadResult::Loaded);
  EXPECT_EQ(store.Count(), 82);
  EXPECT_EQ(store.Item(QStringLiteral("左上")), picture);
  EXPECT_EQ(store.Item(QStringLiteral("项79")), "79000");
  EXPECT_TRUE(store.Item(QStringLiteral("没有这项")).isEmpty());
}

TEST(SkinFileTest, DamagedFilesFailAndLeaveTheStoreAsItWas) {
  SkinStore store;
  ASSERT_EQ(store.LoadBytes(EncodeSkin(Items(70)), kSkinVersionText), SkinLoadResult::Loaded);
  const quint64 generation = store.Generation();

  QList<SkinEntry> other = Items(90);
  other[5].value = "changed";
  const QByteArray good = EncodeSkin(other);
  // Every truncation, one flipped bit anywhere, a byte too many, another format.
  QList<QByteArray> damaged;
  for (qsizetype n = 0; n < good.size(); ++n) damaged.append(good.left(n));
  for (qsizetype i = 0; i < good.size(); i += 7) {
    QByteArray flipped = good;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
    damaged.append(flipped);
  }
  damaged.append(good + '\0');
  damaged.append(QByteArray("◆※皮肤版本◇※Quellora"));
  for (const QByteArray &bytes : damaged) {
    ASSERT_EQ(store.LoadBytes(bytes, kSkinVersionText), SkinLoadResult::Unreadable)
        << bytes.size() << " bytes";
  }
  EXPECT_EQ(store.Generation(), generation);
  EXPECT_EQ(store.Count(), 70);
  EXPECT_EQ(store.Item(QStringLiteral("项5")), "5000");
  EXPECT_EQ(store.Load(QStringLiteral("/nonexistent/purple.cskn"), kSkinVersionText),
            SkinLoadResult::Unreadable);
  EXPECT_EQ(store.Count(), 70);
}

TEST(SkinFileTest, ItemCountAndVersionDecideTheLoad) {
  SkinStore store;
  ASSERT_EQ(store.LoadBytes(EncodeSkin(Items(75)), kSkinVersionText), SkinLoadResult::Loaded);

  // 69 items are too few: nothing is taken.
  EXPECT_EQ(store.LoadBytes(EncodeSkin(Items(69, "Other")), kSkinVersionText),
            SkinLoadResult::TooFewItems);
  EXPECT_EQ(store.Count(), 75);
  EXPECT_EQ(store.Item(QStringLiteral("皮肤版本")), "Quellora");

  // Another program's skin is taken but reported.
  EXPECT_EQ(store.LoadBytes(EncodeSkin(Items(70, "Other")), kSkinVersionText),
            SkinLoadResult::WrongVersion);
  EXPECT_EQ(store.Count(), 70);
  EXPECT_EQ(store.Item(QStringLiteral("皮肤版本")), "Other");
}

TEST(SkinFileTest, AnEmptyStoreReadsTheBuiltInPurpleSkin) {
  SkinStore store;
  EXPECT_TRUE(store.IsEmpty());
  EXPECT_EQ(store.Item(QStringLiteral("皮肤名称")), QStringLiteral("紫色").toUtf8());
  EXPECT_GE(store.Count(), SkinStore::kMinimumItems);
}

TEST(SkinFileTest, BuiltInSkinsAreWrittenAndLoadAsThisProgramsSkins) {
  const QString dir = test::FreshFolder(QStringLiteral("Skin"));
  ASSERT_TRUE(WriteBuiltInSkins(dir));
  for (const QString &name : BuiltInSkinFileNames()) {
    SkinStore store;
    EXPECT_EQ(store.Load(dir + u'/' + name, kSkinVersionText), SkinLoadResult::Loaded)
        << name.toStdString();
    EXPECT_GE(store.Count(), SkinStore::kMinimumItems);
  }
  EXPECT_TRUE(BuiltInSkin(QStringLiteral("../config.ini")).isEmpty());
}

using test::FileBytes;
using test::WriteBytes;

// A built-in skin file that fails to load is written afresh from the program's copy, with every
// other damaged or lost one beside it, and the user is told; a skin of another program put in a
// file's place, and the sound files, are left alone.
TEST(SkinFileTest, AFailedBuiltInSkinIsRepairedAndShown) {
  const QString dir = test::FreshFolder(QStringLiteral("Skin"));
  ASSERT_TRUE(WriteBuiltInSkins(dir));
  const QString blue = dir + QStringLiteral("/blue.cskn");
  const QString orange = dir + QStringLiteral("/orange.cskn");
  const QString purple = dir + QStringLiteral("/purple.cskn");
  struct Damage {
    const char *what;
    std::function<void()> apply;
  };
  const Damage damages[] = {
      {"truncated", [&] { WriteBytes(blue, BuiltInSkin(QStringLiteral("blue.cskn")).left(500)); }},
      {"too few items", [&] { WriteBytes(blue, EncodeSkin(Items(12))); }},
      {"missing", [&] { QFile::remove(blue); }},
  };
  const QByteArray foreign = EncodeSkin(Items(70, "Other"));
  for (const Damage &d : damages) {
    SCOPED_TRACE(d.what);
    d.apply();
    QFile::remove(orange);
    WriteBytes(purple, foreign);
    SkinStore store;
    store.LoadBytes(BuiltInSkin(QStringLiteral("purple.cskn")), kSkinVersionText);
    const QString message = LoadSkinFileRepairing(store, blue);
    EXPECT_TRUE(message.contains(blue)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("已用程序自带的皮肤修复")))
        << message.toStdString();
    EXPECT_EQ(store.Item(QStringLiteral("皮肤名称")), QStringLiteral("蓝色").toUtf8());
    EXPECT_EQ(FileBytes(blue), BuiltInSkin(QStringLiteral("blue.cskn")));
    EXPECT_EQ(FileBytes(orange), BuiltInSkin(QStringLiteral("orange.cskn")));
    EXPECT_EQ(FileBytes(purple), foreign);
  }
  // A sound file loads without a word.
  SkinStore store;
  EXPECT_EQ(LoadSkinFileRepairing(store, blue), QString());
}

// A folder where nothing can be written: the chosen skin still shows, from the program's copy.
TEST(SkinFileTest, ASkinThatCannotBeRepairedIsShownFromTheProgramsCopy) {
  const QString folder = test::FreshFolder(QStringLiteral("home"));
  WriteBytes(folder + QStringLiteral("/Skin"), "not a folder");
  const QString orange = folder + QStringLiteral("/Skin/orange.cskn");
  SkinStore store;
  const QString message = LoadSkinFileRepairing(store, orange);
  EXPECT_TRUE(message.contains(QStringLiteral("无法修复"))) << message.toStdString();
  EXPECT_EQ(store.Item(QStringLiteral("皮肤名称")), QStringLiteral("橙色").toUtf8());

  // A file that is none of the built-in skins cannot be mended: the skin in use stays.
  const quint64 generation = store.Generation();
  EXPECT_FALSE(LoadSkinFileRepairing(store, folder + QStringLiteral("/mine.cskn")).isEmpty());
  EXPECT_EQ(store.Generation(), generation);
}

}  // namespace
}  // namespace quellora
