#pragma once

#include <QString>

namespace quellora {

// The three data files that each keep a copy of the lock-password digest.
enum class LockFile { Reminders, AddressBook, Notebook };

// Reads and writes the digest copy of each file. The reminder file's copy is the one every check
// reads; a password change writes all three.
class LockDigestFiles {
 public:
  virtual ~LockDigestFiles() = default;
  // The stored digest, or "" when the file cannot give exactly one.
  virtual QString ReadDigest(LockFile file) = 0;
  virtual bool WriteDigest(LockFile file, const QString &digest) = 0;
};

}  // namespace quellora
