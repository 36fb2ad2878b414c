#pragma once

#include <QStringView>

namespace quellora {

// The forgiving number old data and hand-edited files need: leading whitespace, an optional
// sign and the digits that follow; 0 when there are none. A number beyond the int range
// saturates at its end, so an overlong value reads as out of range rather than as a small one.
int LeadingNumber(QStringView text);

}  // namespace quellora
