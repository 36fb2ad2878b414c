#pragma once

#include <QByteArray>
#include <QString>

namespace quellora {

// The legacy data and byte limits are in GBK; GB18030 is its superset that can encode every
// Unicode character, so nothing is lost on the way.
QByteArray ToGbk(const QString &text);
// Bytes that do not decode become U+FFFD.
QString FromGbk(const QByteArray &bytes);
int GbkByteCount(const QString &text);
// The longest prefix of text whose encoding takes at most maxBytes bytes; never splits a
// character (a surrogate pair or a 4-byte GB18030 sequence stays whole).
QString GbkCut(const QString &text, int maxBytes);

}  // namespace quellora
