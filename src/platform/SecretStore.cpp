/*
 * The key is the user, '@', then the URL without user info and with dot segments resolved.
 */
#include "platform/SecretStore.h"

#include <QUrl>

namespace quellora {

QString SecretKeyForAccount(const QString &collectionUrl, const QString &user) {
  const QUrl url(collectionUrl);
  return user + u'@' + url.toString(QUrl::RemoveUserInfo | QUrl::NormalizePathSegments);
}

}  // namespace quellora
