// config.ini as any file may be found: every key the program reads, through the document and
// through the settings store, and a setting written into it.
#include "FuzzSupport.h"
#include "settings/IniDocument.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QFile>

namespace quellora {
namespace {

// What the document gives for every key, in file order.
QStringList ValuesOf(const IniDocument &doc) {
  QStringList values;
  for (const SettingKey &key : AllSettingKeys()) {
    values << doc.Value(key.Section(), key.Key()).value_or(QStringLiteral("<missing>"));
  }
  return values;
}

// A change rewrites the text; what was read before and the new value must read the same from
// the text written.
void CheckDocument(const QByteArray &bytes) {
  IniDocument doc = IniDocument::Parse(bytes);
  const bool wasText = doc.IsText();
  const SettingKey &key = settingkeys::kPopupOnTop;
  const QString value = doc.Value(key.Section(), key.Key()) == QStringLiteral("1")
                            ? QStringLiteral("0")
                            : QStringLiteral("1");
  doc.SetValue(key.Section(), key.Key(), value);
  fuzz::Require(doc.Value(key.Section(), key.Key()) == value, "a value set reads back");
  const IniDocument again = IniDocument::Parse(doc.ToUtf8());
  fuzz::Require(!wasText || again.IsText(), "a text file stays text once written");
  fuzz::Require(ValuesOf(again) == ValuesOf(doc), "the text written reads as the document");
}

void CheckStore(const QByteArray &bytes, const QString &folder) {
  const QString path = folder + QStringLiteral("/config.ini");
  if (QFile file(path); file.open(QIODevice::WriteOnly)) file.write(bytes);
  SettingsStore store(path);
  for (const SettingKey &key : AllSettingKeys()) {
    (void)ReadText(store, key);
    (void)ReadFlag(store, key);
    (void)ReadNumber(store, key);
    (void)ReadStoredText(store, key);
  }
  const SettingKey &key = settingkeys::kSkinName;
  const QString value = ReadText(store, key) == QStringLiteral("蓝色") ? QStringLiteral("橙色")
                                                                       : QStringLiteral("蓝色");
  fuzz::Require(WriteText(store, key, value), "a setting is written into any file");
  fuzz::Require(SettingsStore(path).ReadSetting(key.Section(), key.Key()) == value,
                "a setting written reads back from the file");
  fuzz::Require(store.RepairDamagedFile(), "a written file needs no repair");
}

}  // namespace
}  // namespace quellora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static quellora::fuzz::Scratch scratch;
  const QByteArray bytes = quellora::fuzz::BytesOf(data, size);
  quellora::CheckDocument(bytes);
  quellora::CheckStore(bytes, scratch.Fresh());
  return 0;
}
