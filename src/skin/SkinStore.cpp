/*
 * Holds the items of the loaded skin as parallel lists of names and values, loaded from a file,
 * from raw bytes or from the skins compiled into the resources. A load replaces the lists only
 * after decoding succeeds with enough items, and it moves on a generation counter that SkinService
 * compares with its window stamps. The free functions write or repair the built-in skin files in a
 * folder. LoadSkinFileRepairing chains these steps so that a failed load falls back first to
 * repair, then to the built-in bytes.
 */
#include "skin/SkinStore.h"

#include "settings/SettingKeys.h"
#include "skin/SkinFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <iterator>
#include <string_view>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this file-level function.
static void InitSkinResources() { Q_INIT_RESOURCE(skins); }

namespace quellora {
namespace {

// The setting that stores the choice offers the built-in skins in their order, the first as its
// default: a skin added to one list and not the other fails the build.
constexpr bool SettingOffersBuiltInSkins() {
  // The choices must be the built-in names, in order, joined by "|" with nothing after them, as in
  // "紫色|蓝色|橙色" for the three listed; the check runs at compile time.
  std::string_view choices = settingkeys::kSkinName.choices;
  for (std::size_t i = 0; i < std::size(kBuiltInSkins); ++i) {
    if (i > 0) {
      if (!choices.starts_with('|')) return false;
      choices.remove_prefix(1);
    }
    const std::string_view name = kBuiltInSkins[i].name;
    if (!choices.starts_with(name)) return false;
    choices.remove_prefix(name.size());
  }
  return choices.empty() &&
         std::string_view(settingkeys::kSkinName.defaultValue) == kFirstBuiltInSkin.name;
}
static_assert(SettingOffersBuiltInSkins());

}  // namespace

SkinLoadResult SkinStore::Load(const QString &file, const QString &expectedVersion) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return SkinLoadResult::Unreadable;
  return LoadBytes(in.readAll(), expectedVersion);
}

SkinLoadResult SkinStore::LoadBytes(const QByteArray &bytes, const QString &expectedVersion) {
  const std::optional<QList<SkinEntry>> entries = DecodeSkin(bytes);
  if (!entries) return SkinLoadResult::Unreadable;
  if (entries->size() < kMinimumItems) return SkinLoadResult::TooFewItems;
  // Both lists are replaced only after decoding and the count check pass, so a failed load keeps
  // the skin in use.
  names_.clear();
  values_.clear();
  for (const SkinEntry &e : *entries) {
    names_.append(e.name);
    values_.append(e.value);
  }
  // The generation also moves on for WrongVersion, because its items were taken.
  ++generation_;
  return QString::fromUtf8(Item(QStringLiteral("皮肤版本"))) == expectedVersion
             ? SkinLoadResult::Loaded
             : SkinLoadResult::WrongVersion;
}

QByteArray SkinStore::Item(const QString &name) {
  // An empty store loads the first built-in skin before the lookup, and the lookup then reads from
  // it.
  if (names_.isEmpty()) {
    LoadBytes(BuiltInSkin(QString::fromUtf8(kFirstBuiltInSkin.file)), kSkinVersionText);
  }
  // indexOf finds the first match, so among duplicate names the earliest wins.
  const qsizetype i = names_.indexOf(name);
  return i < 0 ? QByteArray() : values_.at(i);
}

const QStringList &BuiltInSkinFileNames() {
  static const QStringList names = [] {
    QStringList files;
    for (const BuiltInSkinName &skin : kBuiltInSkins) files << QString::fromUtf8(skin.file);
    return files;
  }();
  return names;
}

QString BuiltInSkinFileOf(const QString &name) {
  for (const BuiltInSkinName &skin : kBuiltInSkins) {
    if (name == QString::fromUtf8(skin.name)) return QString::fromUtf8(skin.file);
  }
  return QString();
}

QByteArray BuiltInSkin(const QString &fileName) {
  // The resources are registered once, on the first call, before any of them is read.
  static const bool initialised = [] {
    InitSkinResources();
    return true;
  }();
  (void)initialised;
  // Names outside the built-in list return empty bytes, which LoadSkinFileRepairing reads as "not
  // a built-in skin".
  if (!BuiltInSkinFileNames().contains(fileName)) return {};
  QFile in(QStringLiteral(":/skins/") + fileName);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool RepairBuiltInSkins(const QString &skinDir) {
  if (!QDir().mkpath(skinDir)) return false;
  bool ok = true;
  for (const QString &name : BuiltInSkinFileNames()) {
    const QString path = QDir(skinDir).filePath(name);
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
      const std::optional<QList<SkinEntry>> entries = DecodeSkin(in.readAll());
      // A file that decodes with at least kMinimumItems items is kept, even if its version
      // differs.
      if (entries && entries->size() >= SkinStore::kMinimumItems) continue;
    }
    QSaveFile out(path);
    // `ok` comes last in the chain, so one failure does not stop the remaining files being
    // written; QSaveFile replaces the old file only on commit.
    ok = out.open(QIODevice::WriteOnly) && out.write(BuiltInSkin(name)) >= 0 && out.commit() && ok;
  }
  return ok;
}

QString LoadSkinFileRepairing(SkinStore &store, const QString &file) {
  const SkinLoadResult result = store.Load(file, kSkinVersionText);
  // Another program's skin in the file's place was put there on purpose: it stays.
  if (result == SkinLoadResult::Loaded || result == SkinLoadResult::WrongVersion) return {};
  const QFileInfo info(file);
  const QByteArray ownCopy = BuiltInSkin(info.fileName());
  const QString shown = QDir::toNativeSeparators(file);
  // An empty copy means the file is not a built-in skin. The failed Load left the store unchanged,
  // so the previous skin stays.
  if (ownCopy.isEmpty()) {
    return QStringLiteral("皮肤文件%1无法读取，仍使用原来的皮肤！").arg(shown);
  }
  // The repair rewrites the folder's broken built-in files and the file is then read again; here
  // only Loaded counts as success.
  if (RepairBuiltInSkins(info.absolutePath()) &&
      store.Load(file, kSkinVersionText) == SkinLoadResult::Loaded) {
    return QStringLiteral("皮肤文件%1缺失或已损坏，已用程序自带的皮肤修复！").arg(shown);
  }
  store.LoadBytes(ownCopy, kSkinVersionText);
  return QStringLiteral("皮肤文件%1缺失或已损坏，且无法修复，暂用程序自带的皮肤！").arg(shown);
}

bool WriteBuiltInSkins(const QString &skinDir) {
  if (!QDir().mkpath(skinDir)) return false;
  bool ok = true;
  for (const QString &name : BuiltInSkinFileNames()) {
    // Unlike RepairBuiltInSkins, this overwrites every file whatever it holds.
    QSaveFile out(QDir(skinDir).filePath(name));
    ok = out.open(QIODevice::WriteOnly) && out.write(BuiltInSkin(name)) >= 0 && out.commit() && ok;
  }
  return ok;
}

}  // namespace quellora
