#pragma once

#include "DataPageFixture.h"
#include "contacts/AddressBookPage.h"

#include <QComboBox>
#include <QVariant>

namespace quellora::test {

// The address-book page over a fresh address-book file (see DataPageFixture), with the last
// caption it asked for.
class AddressBookFixture
    : public DataPageFixture<AddressBookPage, ContactStore, DataSet::AddressBook> {
 protected:
  void SetUp() override {
    DataPageFixture::SetUp();
    if (page == nullptr) return;
    QObject::connect(page, &AddressBookPage::CaptionChanged,
                     [this](const QString &text) { caption = text; });
  }

  qint64 Insert(const QString &name, const QVariant &group = QVariant(),
                const QString &phone = QString()) {
    EXPECT_TRUE(connection.Execute(
        QStringLiteral("insert into txlsj (xm, fz, dh, gsdh) values (?, ?, ?, ?)"),
        {name, group, phone, QStringLiteral("company ") + phone}));
    return connection.LastInsertId();
  }

  QStringList Column(int column) const {
    QStringList texts;
    for (int i = 0; i < page->List()->topLevelItemCount(); ++i) {
      texts << page->List()->topLevelItem(i)->text(column);
    }
    return texts;
  }
  QStringList Names() const { return Column(1); }

  QComboBox *Choice(const char *name) {
    return FindControl<QComboBox>(host.get(), QString::fromUtf8(name));
  }
  // A choice as the user makes it: the item becomes current and is activated.
  void Choose(const char *name, int index) {
    QComboBox *combo = Choice(name);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  QString caption;
};

}  // namespace quellora::test
