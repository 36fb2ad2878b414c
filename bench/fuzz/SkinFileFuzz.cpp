// The skin file reader on any bytes. Nearly every change to a file breaks its digest, so each
// input is also read sealed with a digest of its own, which lets changes reach the entries.
#include "FuzzSupport.h"
#include "skin/SkinFile.h"
#include "skin/SkinStore.h"

#include <QCryptographicHash>

namespace quellora {
namespace {

void Check(const QByteArray &bytes) {
  (void)DecodeSkin(bytes);
  const QByteArray sealed = bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  const std::optional<QList<SkinEntry>> entries = DecodeSkin(sealed);
  SkinStore store;
  const SkinLoadResult loaded = store.LoadBytes(sealed, kSkinVersionText);
  fuzz::Require(entries.has_value() == (loaded != SkinLoadResult::Unreadable),
                "the store reads what the file reader reads");
  if (!entries) return;
  if (loaded != SkinLoadResult::TooFewItems) {
    fuzz::Require(store.Count() == entries->size(), "the store holds every entry");
    for (const SkinEntry &entry : *entries) (void)store.Item(entry.name);
  }
  // Names that do not read as UTF-8 grow when written again; the rest must come back.
  for (const SkinEntry &entry : *entries) {
    if (entry.name.toUtf8().size() > 1024) return;
  }
  fuzz::Require(DecodeSkin(EncodeSkin(*entries)) == entries, "the entries written read back");
}

}  // namespace
}  // namespace quellora

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  quellora::Check(quellora::fuzz::BytesOf(data, size));
  return 0;
}
