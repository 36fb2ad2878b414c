#pragma once

#include <QString>

namespace quellora {

// The first letter of the first Mandarin reading of a character ('a'..'z'), or 0 when it has
// none.
char PinyinInitial(char32_t codePoint);

// The name code kept with every contact (`xmdm`): the name in lower case, Latin letters and
// digits (half- or full-width) taken as they are, every other character replaced by the initial
// of its reading or dropped when it has none. "张三Ab12" gives "zsab12".
QString NameCode(const QString &name);

}  // namespace quellora
