#include "contacts/ContactStore.h"

#include "common/Clock.h"
#include "common/TextOrder.h"
#include "contacts/NameCode.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/SqlSupport.h"

namespace quellora {
namespace {

// The columns of txlsj the store reads and writes from a Contact, in table order, each with the
// member that holds it and the list cell that shows it (none for -1). The editor's writes, the
// read of one contact, the list's select and its rows are all made from this one table.
struct ContactColumn {
  const char *name;
  QString Contact::*member;
  int listCell;
};
constexpr int kNotListed = -1;
constexpr int CellOf(ContactCell cell) { return static_cast<int>(cell); }
const ContactColumn kColumns[] = {
    {"xm", &Contact::xm, CellOf(ContactCell::Name)},
    {"xb", &Contact::xb, kNotListed},
    {"fz", &Contact::fz, CellOf(ContactCell::Group)},
    {"QQ", &Contact::qq, kNotListed},
    {"MSN", &Contact::msn, kNotListed},
    {"sj", &Contact::sj, CellOf(ContactCell::Mobile)},
    {"dh", &Contact::dh, CellOf(ContactCell::Telephone)},
    {"cz", &Contact::cz, CellOf(ContactCell::Fax)},
    {"yb", &Contact::yb, kNotListed},
    {"yx", &Contact::yx, kNotListed},
    {"dz", &Contact::dz, kNotListed},
    {"bz", &Contact::bz, kNotListed},
    {"gsmc", &Contact::gsmc, kNotListed},
    {"bm", &Contact::bm, kNotListed},
    {"zw", &Contact::zw, kNotListed},
    {"gsdh", &Contact::gsdh, CellOf(ContactCell::CompanyTelephone)},
    {"gscz", &Contact::gscz, CellOf(ContactCell::CompanyFax)},
    {"gsdz", &Contact::gsdz, kNotListed},
};

// "select id, <the listed columns> from txlsj ", for a condition and an order to follow.
const QString &ListSelect() {
  static const QString select = [] {
    QString text = QStringLiteral("select id");
    for (const ContactColumn &column : kColumns) {
      if (column.listCell != kNotListed) text += QStringLiteral(", ") + QLatin1String(column.name);
    }
    return text + QStringLiteral(" from txlsj ");
  }();
  return select;
}

}  // namespace

ContactRow RowOfContact(const Contact &contact) {
  ContactRow row;
  row.id = contact.id;
  for (const ContactColumn &column : kColumns) {
    if (column.listCell != kNotListed) {
      row.cells[static_cast<size_t>(column.listCell)] = contact.*column.member;
    }
  }
  return row;
}

ContactStore::ContactStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock)
    : connection_(connection), recordset_(recordset), clock_(clock) {}

ContactRows ContactStore::ReadRows() {
  ContactRows rows;
  const int count = recordset_.RecordCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ContactRow row;
    row.id = recordset_.GetInt64("id");
    for (const ContactColumn &column : kColumns) {
      if (column.listCell != kNotListed) {
        row.cells[static_cast<size_t>(column.listCell)] = recordset_.GetText(column.name);
      }
    }
    rows.push_back(std::move(row));
    recordset_.MoveNext();
  }
  // By name in the reading order of Chinese; contacts of the same name by age.
  SortByChineseText(rows, [](const ContactRow &row) { return row.Cell(ContactCell::Name); });
  return rows;
}

std::optional<ContactRows> ContactStore::ListWhere(const QString &rest,
                                                   const QVariantList &params) {
  if (!recordset_.OpenSql(ListSelect() + rest, params)) return std::nullopt;
  return ReadRows();
}

std::optional<ContactRows> ContactStore::LoadContactList() {
  return ListWhere(QStringLiteral("order by id"));
}

std::optional<ContactRows> ContactStore::ContactsInGroup(const QString &group) {
  // A contact without a group is listed under the empty group, whether its group is Null or "".
  if (group.isEmpty()) return ListWhere(QStringLiteral("where fz is null or fz = '' order by id"));
  return ListWhere(QStringLiteral("where fz = ? order by id"), {group});
}

std::optional<ContactRows> ContactStore::SearchContacts(const QString &text) {
  return ListWhere(QStringLiteral("where xm like ? escape '\\' order by id"), {LikeContains(text)});
}

std::optional<QStringList> ContactStore::Groups() {
  QStringList groups;
  if (!recordset_.OpenSql(QStringLiteral("select distinct fz as aa from txlsj")))
    return std::nullopt;
  const int count = recordset_.RecordCount();
  for (int i = 0; i < count; ++i) {
    groups << recordset_.GetText("aa");
    recordset_.MoveNext();
  }
  // Null and "" both read as the empty group; it is offered once, first.
  groups.removeDuplicates();
  std::stable_sort(groups.begin(), groups.end(), ChineseTextOrder());
  return groups;
}

std::optional<Contact> ContactStore::ReadContact(qint64 id) {
  if (!recordset_.OpenSql(QStringLiteral("select * from txlsj where id = ?"), {id}) ||
      recordset_.RecordCount() < 1) {
    return std::nullopt;
  }
  Contact contact;
  contact.id = id;
  for (const ContactColumn &column : kColumns)
    contact.*column.member = recordset_.GetText(column.name);
  contact.sr = recordset_.GetDateTime("sr");
  return contact;
}

bool ContactStore::NameExists(const QString &name) {
  return recordset_.OpenSql(QStringLiteral("select id from txlsj where xm = ?"), {name}) &&
         recordset_.RecordCount() > 0;
}

bool ContactStore::WriteCurrent(const Contact &contact) {
  for (const ContactColumn &column : kColumns) {
    if (!recordset_.SetText(column.name, contact.*column.member)) return false;
  }
  return recordset_.SetDateTime("sr", contact.sr.DatePart()) &&
         recordset_.SetDateTime("gxdate", clock_.Now()) &&
         recordset_.SetText("xmdm", NameCode(contact.xm)) && recordset_.Update();
}

std::optional<ContactRow> ContactStore::AddContact(const Contact &contact) {
  // An empty result is enough to insert through: AddNew needs the table's columns, not its rows.
  if (!recordset_.OpenSql(QStringLiteral("select * from txlsj where id is null")))
    return std::nullopt;
  if (!recordset_.AddNew() || !WriteCurrent(contact)) {
    recordset_.CancelUpdate();
    return std::nullopt;
  }
  const std::optional<ContactRows> rows =
      ListWhere(QStringLiteral("where id = ?"), {recordset_.LastInsertId()});
  if (!rows || rows->empty()) return std::nullopt;
  return rows->front();
}

bool ContactStore::ChangeContact(const Contact &contact) {
  if (!recordset_.OpenSql(QStringLiteral("select * from txlsj where id = ?"), {contact.id}) ||
      recordset_.RecordCount() < 1) {
    return false;
  }
  if (!WriteCurrent(contact)) {
    recordset_.CancelUpdate();
    return false;
  }
  return true;
}

bool ContactStore::DeleteContact(qint64 id) {
  return connection_.Execute(QStringLiteral("delete from txlsj where id = ?"), {id});
}

}  // namespace quellora
