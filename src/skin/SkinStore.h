#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quellora {

enum class SkinLoadResult {
  Loaded,
  Unreadable,    // missing, truncated or damaged: nothing changed
  TooFewItems,   // well formed but with too few items for a skin: nothing changed
  WrongVersion,  // the items were taken, but the skin was made for another program
};

// The items of the skin in use, shared by every painter. Reading an item while nothing is loaded
// takes the built-in purple skin first, so no window is ever drawn without a skin.
class SkinStore {
 public:
  static constexpr int kMinimumItems = 70;

  SkinLoadResult Load(const QString &file, const QString &expectedVersion);
  SkinLoadResult LoadBytes(const QByteArray &bytes, const QString &expectedVersion);

  // A copy of the first item of that name; empty bytes when there is none.
  QByteArray Item(const QString &name);
  bool IsEmpty() const { return names_.isEmpty(); }
  int Count() const { return static_cast<int>(names_.size()); }
  // Moves on with every load that changed the items, so pictures made from them can be redone.
  quint64 Generation() const { return generation_; }

 private:
  QStringList names_;
  QList<QByteArray> values_;
  quint64 generation_ = 0;
};

// The version text every skin of this program carries in "皮肤版本".
inline const QString kSkinVersionText = QStringLiteral("Quellora");

// The skins built into the program: the name [pf] pfys stores for it and its file in the skin
// folder. The first is the one a new home starts with and the one drawn while nothing is loaded.
struct BuiltInSkinName {
  const char *name;  // UTF-8
  const char *file;
};
inline constexpr BuiltInSkinName kBuiltInSkins[] = {
    {"紫色", "purple.cskn"},
    {"蓝色", "blue.cskn"},
    {"橙色", "orange.cskn"},
};
inline constexpr const BuiltInSkinName &kFirstBuiltInSkin = kBuiltInSkins[0];
// The file of the built-in skin stored under `name`; empty for any other name.
QString BuiltInSkinFileOf(const QString &name);

// The skin files built into the program, by file name; empty for any other name.
QByteArray BuiltInSkin(const QString &fileName);
const QStringList &BuiltInSkinFileNames();
// Writes the three built-in skins into `skinDir`, replacing what is there. False when one could
// not be written.
[[nodiscard]] bool WriteBuiltInSkins(const QString &skinDir);
// Writes afresh each built-in skin file of `skinDir` that is missing or does not load as a skin,
// leaving sound ones (and skins edited by hand that still load) alone. False when one could not
// be written.
[[nodiscard]] bool RepairBuiltInSkins(const QString &skinDir);

// Loads a skin file of the home. When it is missing, damaged or holds too few items, the built-in
// skin files beside it are repaired and it is read again; when that fails too (a folder that
// cannot be written) the program's own copy of that skin is loaded, so that the skin chosen is
// the skin seen. Returns what the user is told about a file that failed; empty when it loaded.
QString LoadSkinFileRepairing(SkinStore &store, const QString &file);

}  // namespace quellora
