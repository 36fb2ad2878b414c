#include "contacts/ContactStore.h"

#include "common/Clock.h"
#include "common/TextOrder.h"
#include "contacts/NameCode.h"
#include "db/DbConnection.h"
#include "db/DbRecordset.h"
#include "db/SqlSupport.h"

namespace quellora {
namespace {

// The text columns the editor writes, with the member that holds each.
struct TextColumn {
  const char *column;
  QString Contact::*member;
};
const TextColumn kTextColumns[] = {
    {"xm", &Contact::xm},     {"xb", &Contact::xb},     {"fz", &Contact::fz},
    {"QQ", &Contact::qq},     {"MSN", &Contact::msn},   {"sj", &Contact::sj},
    {"dh", &Contact::dh},     {"cz", &Contact::cz},     {"yb", &Contact::yb},
    {"yx", &Contact::yx},     {"dz", &Contact::dz},     {"bz", &Contact::bz},
    {"gsmc", &Contact::gsmc}, {"bm", &Contact::bm},     {"zw", &Contact::zw},
    {"gsdh", &Contact::gsdh}, {"gscz", &Contact::gscz}, {"gsdz", &Contact::gsdz},
};

// The list's cells 1..7 in order.
const char *const kRowColumns[kContactCells] = {"xm", "dh", "gsdh", "sj", "cz", "gscz", "fz"};

const QString kListColumns =
    QStringLiteral("select id, xm, dh, gsdh, sj, cz, gscz, fz from txlsj ");

}  // namespace

ContactRow RowOfContact(const Contact &c) {
  return {c.id, {c.xm, c.dh, c.gsdh, c.sj, c.cz, c.gscz, c.fz}};
}

ContactStore::ContactStore(DbConnection &connection, DbRecordset &recordset, const Clock &clock)
    : connection_(connection), rs_(recordset), clock_(clock) {}

std::vector<ContactRow> ContactStore::ReadRows() {
  std::vector<ContactRow> rows;
  const int count = rs_.RecordCount();
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ContactRow row;
    row.id = rs_.GetInt64("id");
    for (int c = 0; c < kContactCells; ++c)
      row.cells[static_cast<size_t>(c)] = rs_.GetText(kRowColumns[c]);
    rows.push_back(std::move(row));
    rs_.MoveNext();
  }
  // By name in the reading order of Chinese; contacts of the same name by age.
  SortByChineseText(rows, [](const ContactRow &row) { return row.Cell(ContactCell::Name); });
  return rows;
}

std::vector<ContactRow> ContactStore::LoadContactList() {
  rs_.OpenSql(kListColumns + QStringLiteral("order by id"));
  return ReadRows();
}

std::vector<ContactRow> ContactStore::ContactsInGroup(const QString &group) {
  // A contact without a group is listed under the empty group, whether its group is Null or "".
  if (group.isEmpty()) {
    rs_.OpenSql(kListColumns + QStringLiteral("where fz is null or fz = '' order by id"));
  } else {
    rs_.OpenSql(kListColumns + QStringLiteral("where fz = ? order by id"), {group});
  }
  return ReadRows();
}

std::vector<ContactRow> ContactStore::SearchContacts(const QString &text) {
  rs_.OpenSql(kListColumns + QStringLiteral("where xm like ? escape '\\' order by id"),
              {LikeContains(text)});
  return ReadRows();
}

QStringList ContactStore::Groups() {
  QStringList groups;
  rs_.OpenSql(QStringLiteral("select distinct fz as aa from txlsj"));
  const int count = rs_.RecordCount();
  for (int i = 0; i < count; ++i) {
    groups << rs_.GetText("aa");
    rs_.MoveNext();
  }
  // Null and "" both read as the empty group; it is offered once, first.
  groups.removeDuplicates();
  std::stable_sort(groups.begin(), groups.end(), ChineseTextOrder());
  return groups;
}

std::optional<Contact> ContactStore::ReadContact(qint64 id) {
  rs_.OpenSql(QStringLiteral("select * from txlsj where id = ?"), {id});
  if (rs_.RecordCount() < 1) return std::nullopt;
  Contact contact;
  contact.id = id;
  for (const TextColumn &t : kTextColumns) contact.*t.member = rs_.GetText(t.column);
  contact.sr = rs_.GetDateTime("sr");
  return contact;
}

bool ContactStore::NameExists(const QString &name) {
  rs_.OpenSql(QStringLiteral("select id from txlsj where xm = ?"), {name});
  return rs_.RecordCount() > 0;
}

bool ContactStore::WriteCurrent(const Contact &contact) {
  for (const TextColumn &t : kTextColumns) {
    if (!rs_.SetText(t.column, contact.*t.member)) return false;
  }
  return rs_.SetDateTime("sr", contact.sr.DatePart()) && rs_.SetDateTime("gxdate", clock_.Now()) &&
         rs_.SetText("xmdm", NameCode(contact.xm)) && rs_.Update();
}

std::optional<ContactRow> ContactStore::AddContact(const Contact &contact) {
  // An empty result is enough to insert through: AddNew needs the table's columns, not its rows.
  if (!rs_.OpenSql(QStringLiteral("select * from txlsj where id is null"))) return std::nullopt;
  if (!rs_.AddNew() || !WriteCurrent(contact)) {
    rs_.CancelUpdate();
    return std::nullopt;
  }
  const qint64 id = rs_.LastInsertId();
  rs_.OpenSql(kListColumns + QStringLiteral("where id = ?"), {id});
  std::vector<ContactRow> rows = ReadRows();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

bool ContactStore::ChangeContact(const Contact &contact) {
  rs_.OpenSql(QStringLiteral("select * from txlsj where id = ?"), {contact.id});
  if (rs_.RecordCount() < 1) return false;
  if (!WriteCurrent(contact)) {
    rs_.CancelUpdate();
    return false;
  }
  return true;
}

bool ContactStore::DeleteContact(qint64 id) {
  return connection_.Execute(QStringLiteral("delete from txlsj where id = ?"), {id});
}

}  // namespace quellora
