/*
 * Supplies ChineseTextOrder's collator, set to Chinese as used in China.
 */
#include "common/TextOrder.h"

#include <QLocale>

namespace quellora {

ChineseTextOrder::ChineseTextOrder() : collator_(QLocale(QLocale::Chinese, QLocale::China)) {}

}  // namespace quellora
