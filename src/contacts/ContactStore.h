#pragma once

#include "common/DateTime.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>
#include <vector>

namespace quellora {

class Clock;
class DbConnection;
class DbRecordset;

// One contact of `txlsj` as the editor shows it.
struct Contact {
  qint64 id = 0;
  QString xm;   // name
  QString xb;   // sex, "男" or "女"
  DateTime sr;  // birthday, 00:00:00
  QString fz;   // group
  QString qq;
  QString msn;
  QString sj;    // mobile
  QString dh;    // telephone
  QString cz;    // fax
  QString yb;    // post code
  QString yx;    // e-mail
  QString dz;    // home address
  QString bz;    // remarks
  QString gsmc;  // company
  QString bm;    // department
  QString zw;    // position
  QString gsdh;  // company telephone
  QString gscz;  // company fax
  QString gsdz;  // company address
};

// The cells of a list row, in column order 1..7 of the list.
enum class ContactCell { Name, Telephone, CompanyTelephone, Mobile, Fax, CompanyFax, Group };
inline constexpr int kContactCells = 7;

struct ContactRow {
  qint64 id = 0;
  std::array<QString, kContactCells> cells;

  const QString &Cell(ContactCell c) const { return cells[static_cast<size_t>(c)]; }
};
using ContactRows = std::vector<ContactRow>;

// The row of a contact as the list shows it.
ContactRow RowOfContact(const Contact &contact);

// The address book's work on its file, through the program's address-book connection and
// cursor. Every value is bound, so names and search texts may hold any character. A read that
// fails answers nullopt, never an empty list; a failed write answers nullopt or false.
class ContactStore {
 public:
  ContactStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock);

  // Every contact, by name.
  std::optional<ContactRows> LoadContactList();
  // The contacts of one group, by name. The empty group takes the contacts without a group.
  std::optional<ContactRows> ContactsInGroup(const QString &group);
  // The contacts whose name contains `text`, by name.
  std::optional<ContactRows> SearchContacts(const QString &text);
  // The distinct groups, in order; a contact without a group gives an empty text.
  std::optional<QStringList> Groups();

  // Nothing when the contact is gone or cannot be read.
  std::optional<Contact> ReadContact(qint64 id);
  // A name that cannot be looked up counts as new: the write that follows fails on the same
  // file and says so.
  bool NameExists(const QString &name);
  // Adds the contact with the current time and its name code; answers the stored row.
  [[nodiscard]] std::optional<ContactRow> AddContact(const Contact &contact);
  // Rewrites the contact `contact.id`; false when it is gone or the write failed.
  [[nodiscard]] bool ChangeContact(const Contact &contact);
  [[nodiscard]] bool DeleteContact(qint64 id);

 private:
  // The list rows of the list's select followed by `rest` (a condition, an order).
  std::optional<ContactRows> ListWhere(const QString &rest, const QVariantList &params = {});
  ContactRows ReadRows();
  [[nodiscard]] bool WriteCurrent(const Contact &contact);

  DbConnection &connection_;
  DbRecordset &recordset_;
  const Clock &clock_;
};

}  // namespace quellora
