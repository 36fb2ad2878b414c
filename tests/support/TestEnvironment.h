#pragma once

#include <QString>

namespace quellora::test {

// Points HOME, the XDG folders and the program's home into one fresh temporary folder, pins the
// locale and the time zone, so that no test touches the real user's files. Called by the test
// mains before the Qt application object exists.
void PrepareIsolatedEnvironment();

// The temporary root made by PrepareIsolatedEnvironment().
QString TestRoot();

// A new empty folder below the test root, unique per call.
QString FreshFolder(const QString &hint = QStringLiteral("case"));

// The whole text of a file read as UTF-8; empty when it cannot be read.
QString FileText(const QString &path);

}  // namespace quellora::test
