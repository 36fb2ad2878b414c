#pragma once

#include <QString>
#include <QStringList>

namespace quellora {

// What one sync did, for the user: the command line prints it, the settings page and the tray
// tooltip show its words.
struct SyncReport {
  int sent = 0;                // reminders created or changed on the server
  int deletedThere = 0;        // resources deleted on the server
  int received = 0;            // reminders added or changed here from the server
  int deletedHere = 0;         // reminders deleted here because the server no longer has them
  QStringList conflictCopies;  // the texts of the "(冲突副本)" reminders made here
  QStringList skipped;         // server items we cannot represent: "UID 摘要：理由"
  // The local file did not match the last sync (a restore, a conversion, a replaced file): this
  // sync added what either side lacked and deleted nothing.
  bool merged = false;
  QString error;  // empty when the sync completed; otherwise what stopped it, in words
  bool Completed() const { return error.isEmpty(); }
};

}  // namespace quellora
