#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quellora {

// One named value of a skin: a text, a colour (the decimal text of red + green·256 + blue·65536)
// or a PNG picture.
struct SkinEntry {
  QString name;
  QByteArray value;
  friend bool operator==(const SkinEntry &, const SkinEntry &) = default;
};

// The .cskn layout: a signature, the format version and the number of entries (32-bit big endian),
// then per entry the UTF-8 name and the value, each preceded by its length, and last a SHA-256 of
// everything before it. Values are never scanned for separators, so a picture may hold any bytes.
QByteArray EncodeSkin(const QList<SkinEntry> &entries);
// Nothing for a file that is truncated, damaged, of another format or with bytes left over.
std::optional<QList<SkinEntry>> DecodeSkin(const QByteArray &bytes);

// The colour value of a skin as its file stores it.
QByteArray SkinColourText(int red, int green, int blue);

}  // namespace quellora
