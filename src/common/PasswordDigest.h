#pragma once

#include <QString>

namespace quellora {

// Lower-case hexadecimal MD5 of the password's GBK bytes, the form the data files keep.
QString PasswordDigest(const QString &password);

}  // namespace quellora
