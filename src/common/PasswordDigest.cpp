#include "common/PasswordDigest.h"

#include "common/Gbk.h"

#include <QCryptographicHash>

namespace quellora {

QString PasswordDigest(const QString &password) {
  // Qt Core's own MD5: a crypto library would cost every process, the command line included, a
  // large load and relocation at start for this one digest.
  return QString::fromLatin1(
      QCryptographicHash::hash(ToGbk(password), QCryptographicHash::Md5).toHex());
}

}  // namespace quellora
