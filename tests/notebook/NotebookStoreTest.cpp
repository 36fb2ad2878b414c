/*
 * Checks the notebook's pure helpers and its store. NormaliseDateBoxes and DateOfBoxes turn the
 * three date-box texts into a valid date against a given now. TitleFromContent cuts content to a
 * title of at most fifty GBK bytes. The NotebookStoreTest cases run the store's add, search, list,
 * read, change and delete over the fixture's database connection, partly checked with direct SQL.
 */
#include "NotebookFixture.h"
#include "common/DateBoxes.h"

namespace quellora::test {
namespace {

TEST(NormaliseDateBoxesTest, CorrectsEachPartAgainstNow) {
  const DateTime now = DateTime::FromParts(2026, 11, 15, 10, 0, 0);
  struct Case {
    DateBoxTexts in;
    DateBoxTexts out;
  };
  // The cases show the order of correction. A year outside 1901 to 2049 or a month outside 1 to 12
  // takes now's value. Then a day of 0, or one past the month's end, becomes that month's last
  // day. Month and day come back as two digits.
  const Case cases[] = {
      {{"2026", "11", "31"}, {"2026", "11", "30"}},  // day 31 of a 30-day month: its last day
      {{"2026", "4", "0"}, {"2026", "04", "30"}},    // day 0: the last day, padded month
      {{"2024", "2", "30"}, {"2024", "02", "29"}},   // leap February
      {{"2025", "2", "29"}, {"2025", "02", "28"}},
      {{"2026", "13", "5"}, {"2026", "11", "05"}},  // month out of range: now's month
      {{"1900", "1", "1"}, {"2026", "01", "01"}},   // year out of range: now's year
      {{"2050", "6", "1"}, {"2026", "06", "01"}},
      {{"1901", "1", "1"}, {"1901", "01", "01"}},  // the range ends stay
      {{"2049", "12", "31"}, {"2049", "12", "31"}},
      {{"", "", ""}, {"2026", "11", "30"}},          // empty boxes read as 0
      {{"2026", "02", "31"}, {"2026", "02", "28"}},  // the day checked against the corrected month
  };
  for (const Case &c : cases) {
    const DateBoxTexts got = NormaliseDateBoxes(c.in, now);
    // The streamed year and month only label a failing case.
    EXPECT_EQ(got.year, c.out.year) << c.in.year.toStdString() << "-" << c.in.month.toStdString();
    EXPECT_EQ(got.month, c.out.month) << c.in.year.toStdString() << "-" << c.in.month.toStdString();
    EXPECT_EQ(got.day, c.out.day) << c.in.year.toStdString() << "-" << c.in.month.toStdString();
  }
  // DateOfBoxes reads already corrected texts back into a date.
  EXPECT_TRUE(IsSameDate(DateOfBoxes({"2026", "02", "28"}), DateTime::FromParts(2026, 2, 28)));
}

TEST(TitleFromContentTest, CutsFiftyGbkBytesOnACharacterBoundary) {
  // 30 characters make 60 bytes, and 25 of them fill the fifty bytes exactly.
  const QString chinese(30, QChar(u'记'));  // 2 bytes each
  EXPECT_EQ(TitleFromContent(chinese), QString(25, QChar(u'记')));
  // One ASCII byte first: the 25th Chinese character would need bytes 50 and 51.
  EXPECT_EQ(TitleFromContent(QLatin1Char('a') + chinese),
            QLatin1Char('a') + QString(24, QChar(u'记')));
  // Content shorter than the limit is kept whole.
  EXPECT_EQ(TitleFromContent(QStringLiteral("短")), QStringLiteral("短"));
}

using NotebookStoreTest = NotebookFixture;

// Quotes, percent signs and underscores are plain characters in titles, contents and searches.
TEST_F(NotebookStoreTest, QuotesAndPatternCharactersAreStoredAndSearchedLiterally) {
  const DateTime day = DateTime::FromParts(2026, 1, 2);
  const QString quoted = QStringLiteral("O'Brien's 100% plan");
  const QString content = QStringLiteral("it's ' \" % _ ; -- drop table jsbsj");
  // The ids passed in are 0; the checks below use the ids returned by the store.
  ASSERT_TRUE(store.AddNote({0, quoted, content, day}));
  ASSERT_TRUE(store.AddNote({0, QStringLiteral("100 percent"), QStringLiteral("x"), day}));
  ASSERT_TRUE(store.AddNote({0, QStringLiteral("a_b"), QStringLiteral("x"), day}));
  ASSERT_TRUE(store.AddNote({0, QStringLiteral("axb"), QStringLiteral("x"), day}));

  auto titles = [](const std::vector<NoteRow> &rows) {
    QStringList t;
    for (const NoteRow &r : rows) t << r.title;
    return t;
  };
  EXPECT_EQ(titles(store.SearchNotes(QStringLiteral("'")).value()), QStringList{quoted});
  // % finds only the title that has a literal percent, not "100 percent". _ finds only "a_b", not
  // "axb". So neither acts as a pattern wildcard.
  EXPECT_EQ(titles(store.SearchNotes(QStringLiteral("%")).value()), QStringList{quoted});
  EXPECT_EQ(titles(store.SearchNotes(QStringLiteral("_")).value()),
            QStringList{QStringLiteral("a_b")});
  EXPECT_EQ(titles(store.SearchNotes(QStringLiteral("O'Brien")).value()), QStringList{quoted});

  const std::vector<NoteRow> all = store.LoadNoteList().value();
  ASSERT_EQ(all.size(), 4u);
  // All four notes share a date, and the check expects the first row to be the quoted note. Its
  // title and content, quotes and SQL-like text included, come back unchanged.
  const std::optional<Note> read = store.ReadNote(all.front().id);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->title, quoted);
  EXPECT_EQ(read->content, content);
}

TEST_F(NotebookStoreTest, ListIsByDateAndSearchByTitle) {
  Insert(QStringLiteral("c"), DateTime::FromParts(2026, 3, 1));
  Insert(QStringLiteral("a"), DateTime::FromParts(2026, 5, 1));
  Insert(QStringLiteral("b"), DateTime::FromParts(2025, 1, 9));
  // The list is ordered by date, oldest first: b (2025) first and a (May 2026) last.
  const std::vector<NoteRow> rows = store.LoadNoteList().value();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].title, QStringLiteral("b"));
  EXPECT_EQ(rows[0].date, QStringLiteral("2025年01月09日"));
  EXPECT_EQ(rows[2].title, QStringLiteral("a"));
  // An empty search matches every note, and the hits are ordered by title: a, b, c.
  const std::vector<NoteRow> found = store.SearchNotes(QString()).value();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].title, QStringLiteral("a"));
  EXPECT_EQ(found[2].title, QStringLiteral("c"));
}

TEST_F(NotebookStoreTest, AddWritesKindDateAndSaveTime) {
  // The clock is fixed so that the save time stored in gxdate can be compared exactly.
  clock.Set(DateTime::FromParts(2026, 11, 15, 10, 30, 5));
  const std::optional<NoteRow> row = store.AddNote(
      {0, QStringLiteral("t"), QStringLiteral("c"), DateTime::FromParts(2026, 7, 8, 13, 0, 0)});
  ASSERT_TRUE(row);
  DbRecordset check;
  check.Attach(connection);
  ASSERT_TRUE(check.OpenSql(QStringLiteral("select * from jsbsj where id = ?"), {row->id}));
  EXPECT_EQ(check.GetText("lx"), QStringLiteral("普通记事"));
  // The time of day on the note date is dropped, so 13:00 is stored as midnight.
  EXPECT_EQ(check.GetDateTime("jsdate").Value(), DateTime::FromParts(2026, 7, 8).Value());
  EXPECT_EQ(check.GetDateTime("gxdate").Value(), clock.Now().Value());
  EXPECT_EQ(row->date, QStringLiteral("2026年07月08日"));
}

TEST_F(NotebookStoreTest, ChangingOrDeletingAMissingNote) {
  // No row has id 404, so both the change and the read report failure.
  EXPECT_FALSE(store.ChangeNote({404, QStringLiteral("t"), QStringLiteral("c"), DateTime()}));
  EXPECT_FALSE(store.ReadNote(404));
  EXPECT_TRUE(store.DeleteNote(404));  // a delete that matches nothing still ran
}

}  // namespace
}  // namespace quellora::test
