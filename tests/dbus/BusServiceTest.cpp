/*
 * Tests ReminderBusService on a PrivateBus: the service is registered on one bus connection and
 * called from a second client connection, the way the command line calls it. The fixture wires the
 * service to the UI fixture's store, calendar and clock, a fixed home path, and callbacks that
 * count window requests and hold sync completions so a test can answer them. Each RemindersChanged
 * signal refills the list page's rows. Tests compare introspection with the interface file, add,
 * refuse and delete reminders, serve the bus while a modal confirmation is open, finish a sync,
 * check the command line timing out, and round-trip the record map conversion.
 */
#include "../reminderui/UiFixture.h"
#include "PrivateBus.h"
#include "app/MainView.h"
#include "app/ProgramControl.h"
#include "app/ShellCommands.h"
#include "dbus/BusNames.h"
#include "dbus/ReminderBusService.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace quellora::test {
namespace {

// The methods and signals of the program's interface in an introspection document, each as
// "method Name(in types)out types", sorted.
QStringList InterfaceMembers(const QString &xml) {
  QXmlStreamReader reader(xml);
  QStringList members;
  bool inInterface = false;
  QString member;
  QString in;
  QString out;
  // Walks the XML once, building a signature for each method or signal and appending it when that
  // element ends.
  while (!reader.atEnd()) {
    reader.readNext();
    const QStringView tag = reader.name();
    const bool memberTag = tag == u"method" || tag == u"signal";
    if (reader.isStartElement()) {
      const QXmlStreamAttributes attributes = reader.attributes();
      if (tag == u"interface") {
        // Only members inside the program's own interface are collected, so the standard
        // interfaces in the same document are skipped.
        inInterface = attributes.value(QLatin1String("name")) == QLatin1String(bus::kInterface);
      } else if (inInterface && memberTag) {
        member = tag.toString() + u' ' + attributes.value(QLatin1String("name")).toString();
        in.clear();
        out.clear();
      } else if (inInterface && tag == u"arg") {
        (attributes.value(QLatin1String("direction")) == u"out" ? out : in) +=
            attributes.value(QLatin1String("type")).toString();
      }
    } else if (reader.isEndElement()) {
      if (tag == u"interface") {
        inInterface = false;
      } else if (inInterface && memberTag) {
        // For example, an AddReminders method taking aa{sv} and returning ai becomes "method
        // AddReminders(aa{sv})ai".
        members << member + u'(' + in + u')' + out;
      }
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  // Sorting makes the comparison independent of the order the XML lists members in.
  members.sort();
  return members;
}

// The service over the list page's store, on a bus of its own, called from a second connection
// as quellora-cli would call it. The page's rows are filled anew on each change, as the program
// wires them.
class BusServiceTest : public UiFixture {
 public:
  void SetUp() override {
    UiFixture::SetUp();
    // The asserts stop the test in SetUp when no bus daemon could be started.
    ASSERT_FALSE(bus.Address().isEmpty()) << "no bus daemon";
    // The sync callback only stores its completion handler. Nothing answers a Sync call until a
    // test invokes the handler.
    service = std::make_unique<ReminderBusService>(
        ReminderBusWiring{.store = store,
                          .calendar = calendar,
                          .clock = clock,
                          .home = QStringLiteral("/some/home"),
                          .showMainWindow = [this] { ++shown; },
                          .openTodayWindow = [this] { ++todayOpened; },
                          .sync = [this](auto done) { syncsAsked.push_back(std::move(done)); }});
    // The service itself is the connection's context object, so refilling stops when TearDown
    // resets the service.
    QObject::connect(service.get(), &ReminderBusService::RemindersChanged, service.get(),
                     [this] { rows.FillFrom(store); });
    QString problem;
    // The service owns the "program" connection, while client is a separate connection, so every
    // Call really crosses the bus.
    ASSERT_TRUE(service->Register(bus.Connect(QStringLiteral("program")), &problem))
        << problem.toStdString();
    client = bus.Connect(QStringLiteral("client"));
  }
  void TearDown() override { service.reset(); }

  // Builds a call to the service's name, object path and interface, then waits for its reply or
  // error.
  QDBusMessage Call(const char *method, const QVariantList &arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(bus::kServiceName), QLatin1String(bus::kObjectPath),
        QLatin1String(bus::kInterface), QLatin1String(method));
    call.setArguments(arguments);
    return CallAndWait(client, call);
  }

  static QVariantMap Map(std::initializer_list<std::pair<const char *, QVariant>> values) {
    QVariantMap map;
    for (const auto &[key, value] : values) map.insert(QString::fromLatin1(key), value);
    return map;
  }

  PrivateBus bus;
  std::unique_ptr<ReminderBusService> service;
  // Starts as an unconnected connection with an empty name; SetUp replaces it.
  QDBusConnection client{QString()};
  int shown = 0;
  int todayOpened = 0;
  // The syncs asked for, answered by the test.
  std::vector<std::function<void(bool, const QString &)>> syncsAsked;
};

// quellora-cli's proxy is generated from the interface file: the file must say what the service
// exports, the same methods taking and answering the same types.
TEST_F(BusServiceTest, TheInterfaceFileDescribesWhatTheServiceExports) {
  const QDBusMessage reply =
      CallAndWait(client, QDBusMessage::createMethodCall(
                              QLatin1String(bus::kServiceName), QLatin1String(bus::kObjectPath),
                              QStringLiteral("org.freedesktop.DBus.Introspectable"),
                              QStringLiteral("Introspect")));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  const QStringList exported = InterfaceMembers(reply.arguments().value(0).toString());
  // Checks one known signature first, so a broken introspection fails with the full member list
  // printed.
  ASSERT_TRUE(exported.contains(QStringLiteral("method AddReminders(aa{sv})ai")))
      << exported.join(u'\n').toStdString();
  // The file and the running service must give identical sorted lists: the same members with the
  // same input and output types.
  EXPECT_EQ(InterfaceMembers(FileText(
                QStringLiteral(QUELLORA_SOURCE_DIR "/src/dbus/org.quellora.Quellora1.xml"))),
            exported);
}

// One line of Chinese, read at the program's now (2026-11-15 10:00, a Sunday): stored as the
// quick-add box stores it; a line without a time or content is refused with what was missing.
TEST_F(BusServiceTest, AReminderSaidInOneLineIsStored) {
  const QDBusMessage reply =
      Call("AddReminderFromText", {QStringLiteral("明天下午3点半看牙医，提前1小时")});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // The reply's first argument is the new id, and it is already among the page's rows because
  // RemindersChanged refilled them.
  const int id = reply.arguments().first().toInt();
  ASSERT_GT(id, 0);
  const ReminderRecord stored = store.LoadById(id);
  EXPECT_EQ(FormatDateTime(stored.ksdate), QStringLiteral("2026-11-16 15:30:00"));
  EXPECT_EQ(stored.tqsj, 60);
  EXPECT_EQ(stored.txnr, QStringLiteral("看牙医"));
  EXPECT_EQ(RowIds(), QList<int>({id}));

  for (const QString &line :
       {QStringLiteral("开会"), QStringLiteral("明天下午3点"), QString(5000, QChar(u'字'))}) {
    // The 5000-character line is refused too, with the same error name. None of the three is
    // stored, so the count stays at 1.
    const QDBusMessage refused = Call("AddReminderFromText", {line});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage) << line.left(10).toStdString();
    EXPECT_EQ(refused.errorName(), QLatin1String(bus::kErrorInvalid));
  }
  EXPECT_EQ(store.Count(), 1u);
}

TEST_F(BusServiceTest, AddedRemindersReachTheStoreAndTheListPageAtOnce) {
  const int old = Add("已有", DateTime::FromParts(2026, 11, 20, 8, 0, 0));
  // Two maps sent as aa{sv}. txfs 1 selects the Daily mode, and txdz is accepted as an unsigned
  // integer.
  const QDBusMessage reply =
      Call("AddReminders", {QVariant::fromValue(QList<QVariantMap>{
                               Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")},
                                    {"txnr", QStringLiteral("牙医")}}),
                               Map({{"ksdate", QStringLiteral("2026-11-17 07:00:00")},
                                    {"txfs", 1},
                                    {"txdz", 1u},
                                    {"qzzx", false}})})});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // The reply is a list of ints in the same order as the records sent.
  const QList<int> ids = qdbus_cast<QList<int>>(reply.arguments().first());
  ASSERT_EQ(ids.size(), 2);
  // Sorted by moment, as the page sorts after a fill.
  EXPECT_EQ(RowIds(), QList<int>({ids[0], ids[1], old}));
  const ReminderRecord stored = store.LoadById(ids[0]);
  EXPECT_EQ(stored.txnr, u"牙医");
  EXPECT_EQ(stored.txbt, u"牙医");  // the title follows the content
  EXPECT_EQ(stored.txlx, u"普通提醒");
  // Keys left out get defaults: a type string, gjys 30, and jsdate equal to ksdate.
  EXPECT_EQ(stored.gjys, 30);
  EXPECT_EQ(FormatDateTime(stored.jsdate), u"2026-11-16 09:30:00");  // ends where it starts
  EXPECT_EQ(store.LoadById(ids[1]).txfs, ReminderMode::Daily);

  // The list answers the rows the page shows.
  const QDBusMessage list = Call("ListReminders");
  ASSERT_EQ(list.type(), QDBusMessage::ReplyMessage) << list.errorMessage().toStdString();
  // Each row carries the id plus the date, time and text that the page shows.
  const auto rows = qdbus_cast<ReminderBusRows>(list.arguments().first());
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].id, ids[0]);
  EXPECT_EQ(rows[0].date, u"2026-11-16");
  EXPECT_EQ(rows[0].time, u"09:30:00");
  EXPECT_EQ(rows[0].text, page->Model().Rows()[0].Text());
}

TEST_F(BusServiceTest, ARefusedRecordStoresNothingAndSaysWhy) {
  Add("已有", DateTime::FromParts(2026, 11, 20, 8, 0, 0));
  page->FillList();
  // good is a valid record. Each bad record follows it in the same call, so the message must be
  // prefixed "record 2: ".
  const QVariantMap good = Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}});
  struct Case {
    const char *what;
    QVariantMap bad;
    const char *message;
  };
  // The limits are worked from their labels: 35791394 × 60 = 2147483640, the largest multiple of
  // 60 within a signed 32-bit count of seconds, and 527040 = 366 × 1440 minutes. The flags refuse
  // out-of-range numbers, and some keys refuse strings outright (ksdate, txnr, tzfs).
  const Case cases[] = {
      {"mode code", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txfs", 9}}),
       "invalid mode (txfs): expected a mode code"},
      {"protection flag of 5",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txjm", 5}}),
       "invalid txjm: expected 0, 1 or a boolean"},
      {"carried flag of 2 as unsigned",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"jmtx", 2ull}}),
       "invalid jmtx: expected 0, 1 or a boolean"},
      {"no-popup flag of 5", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txdz", 5}}),
       "invalid no-popup flag (txdz): expected 0 or 1"},
      {"paused state of 3", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txzt", 3}}),
       "invalid paused flag (txzt): expected 0 or 1"},
      {"lunar flag of -1", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"nltx", -1}}),
       "invalid lunar flag (nltx): expected 0 or 1"},
      {"advance past 32-bit seconds",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"tqsj", 2147483647}}),
       "invalid advance (tqsj): expected a whole number from 0 to 35791394"},
      {"validator rule",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txfs", 5}, {"cfsj", 0}}),
       "循环提醒方式的重复时间必须大于0！"},
      {"unknown key", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"zzz", 1}}),
       "zzz is not a column"},
      {"id is the store's", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"id", 7}}),
       "id is not a column"},
      {"moment as a number", Map({{"ksdate", 46000}}), "invalid ksdate: expected a string"},
      {"impossible moment", Map({{"ksdate", QStringLiteral("2026-02-30 09:30:00")}}),
       "invalid ksdate"},
      {"text as a number", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"txnr", 5}}),
       "invalid txnr: expected a string"},
      {"no start", Map({{"txnr", QStringLiteral("x")}}), "ksdate is required"},
      {"working-day rule code",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"jjgz", 9}}),
       "invalid working-day rule (jjgz): expected a working-day rule code from 0 to 4"},
      {"working-day rule of another mode",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"jjgz", 1}}),
       "提醒方式为[一次]时，不支持节假日选项[仅工作日提醒]！"},
      {"lateness limit past a year",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"cqqx", 527041}}),
       "invalid lateness limit (cqqx): expected a whole number from 0 to 527040"},
      {"wake flag of 2", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"hxdn", 2}}),
       "invalid hxdn: expected 0, 1 or a boolean"},
      {"display kind of 2", Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"tzfs", 2}}),
       "invalid display kind (tzfs): expected 0 or 1"},
      {"display kind as text",
       Map({{"ksdate", QStringLiteral("2026-11-16 09:30:00")}, {"tzfs", QStringLiteral("1")}}),
       "invalid tzfs"},
  };
  for (const Case &c : cases) {
    // Second in a list: the good first record is not kept either.
    const QDBusMessage reply =
        Call("AddReminders", {QVariant::fromValue(QList<QVariantMap>{good, c.bad})});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
    EXPECT_EQ(reply.errorName(), QLatin1String(bus::kErrorInvalid)) << c.what;
    EXPECT_TRUE(reply.errorMessage().startsWith(QStringLiteral("record 2: ") +
                                                QString::fromUtf8(c.message)))
        << c.what << ": " << reply.errorMessage().toStdString();
    // A refusal anywhere in the list stores nothing: the store and the page keep only the earlier
    // reminder.
    EXPECT_EQ(store.Records().size(), 1u) << c.what;
    EXPECT_EQ(RowIds().size(), 1) << c.what;
  }
  const QDBusMessage single =
      Call("AddReminder", {Map({{"ksdate", QStringLiteral("1800-01-01 00:00:00")}})});
  EXPECT_EQ(single.errorName(), QLatin1String(bus::kErrorInvalid));
  EXPECT_TRUE(single.errorMessage().startsWith(u"invalid date (ksdate)"))
      << single.errorMessage().toStdString();
}

TEST_F(BusServiceTest, DeleteRemovesTheRowAndRefusesAnUnknownId) {
  const int first = Add("一", DateTime::FromParts(2026, 11, 20, 8, 0, 0));
  const int second = Add("二", DateTime::FromParts(2026, 11, 21, 8, 0, 0));
  page->FillList();
  const QDBusMessage deleted = Call("DeleteReminder", {first});
  ASSERT_EQ(deleted.type(), QDBusMessage::ReplyMessage) << deleted.errorMessage().toStdString();
  EXPECT_EQ(RowIds(), QList<int>({second}));
  EXPECT_EQ(store.LoadById(first).id, 0);
  // A second delete of the same id, zero, a negative id and an id never used all give the
  // not-found error, with the id in the message.
  for (const int id : {first, 0, -3, 99999}) {
    const QDBusMessage refused = Call("DeleteReminder", {id});
    EXPECT_EQ(refused.errorName(), QLatin1String(bus::kErrorNotFound)) << id;
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("no reminder with id %1").arg(id));
  }
  EXPECT_EQ(RowIds(), QList<int>({second}));
}

// A window that always shows the list and a program without password rules: what the delete
// command needs around it.
class ListShown final : public MainView {
 public:
  void ShowPage(PageKey) override {}
  // Reports only the list page as shown, so the delete command works on the list.
  bool IsPageShown(PageKey key) const override { return key == PageKey::List; }
  void FocusScratchBox() override {}
  void SetLoggedInTitle(bool) override {}
  void OpenAddressBook() override {}
  void OpenNotebook() override {}
  void OpenCalendar() override {}
};
class NoPasswords final : public ProgramControl {
 public:
  // No lock flags, so the delete command asks no password.
  LockFlags PasswordFlags() const override { return {}; }
  void EndProgram() override {}
  void ShowHiddenMainWindow() override {}
  void OpenHelp() override {}
};

// While the delete command's confirmation is up, its message loop runs and serves the bus: a
// reminder deleted over the bus then is gone at once and the list is filled anew, which clears
// the selection the box asked about. The confirmed delete then finds nothing selected and deletes
// nothing more, so no reminder goes that the user did not see selected.
TEST_F(BusServiceTest, ADeleteOverTheBusWhileTheDeleteConfirmationIsOpen) {
  struct Case {
    const char *what;
    // selectedRow indexes the rows as the page sorts them. deletedByBus indexes ids.
    int selectedRow;  // of 一, 二, 三
    int deletedByBus;
  };
  for (const Case c : {Case{"another reminder", 1, 0}, Case{"the selected one", 1, 1},
                       Case{"one row above the selection", 2, 0}}) {
    SCOPED_TRACE(c.what);
    // Works on a copy because each Delete changes the store's records during the loop.
    for (const ReminderRecord &r : std::vector<ReminderRecord>(store.Records())) {
      ASSERT_TRUE(store.Delete(r.id));
    }
    const int ids[] = {Add("一", DateTime::FromParts(2026, 11, 20, 8, 0, 0)),
                       Add("二", DateTime::FromParts(2026, 11, 21, 8, 0, 0)),
                       Add("三", DateTime::FromParts(2026, 11, 22, 8, 0, 0))};
    page->FillList();
    SelectRows({c.selectedRow});

    QDBusMessage busReply;
    // The bus call runs inside AskConfirm before the queued answer is given, so the delete happens
    // while the question is open.
    struct BusDuringConfirm final : RecordingDialogService {
      std::function<void()> whileOpen;
      bool AskConfirm(const QString &message, const QString &title) override {
        whileOpen();
        return RecordingDialogService::AskConfirm(message, title);
      }
    } confirm;
    confirm.whileOpen = [&] { busReply = Call("DeleteReminder", {ids[c.deletedByBus]}); };
    confirm.QueueAnswer(true);
    ListShown view;
    NoPasswords program;
    ShellCommands commands(lock, confirm, view, *page, program);
    commands.Delete();

    // Exactly one confirmation was asked, and it was answered yes.
    EXPECT_EQ(confirm.Questions(), QStringList{QStringLiteral("是否真的要删除选中的提醒！")});
    ASSERT_EQ(busReply.type(), QDBusMessage::ReplyMessage) << busReply.errorMessage().toStdString();
    QList<int> left;
    for (const int id : ids) {
      if (id != ids[c.deletedByBus]) left << id;
    }
    // In every case only the row deleted over the bus is gone. The confirmed delete removes
    // nothing more, even when the bus deleted a different row.
    EXPECT_EQ(RowIds(), left);
    for (const int id : ids) {
      EXPECT_EQ(store.LoadById(id).id != 0, left.contains(id)) << id;
    }
    EXPECT_TRUE(page->List()->isVisible());
    // No notice was shown after the confirmed delete found nothing to remove.
    EXPECT_TRUE(confirm.Notices().isEmpty());
  }
}

TEST_F(BusServiceTest, WindowsAndHomeAnswerTheCaller) {
  EXPECT_EQ(Call("ShowMainWindow").type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call("OpenTodayWindow").type(), QDBusMessage::ReplyMessage);
  // Each window request reached its callback exactly once.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(todayOpened, 1);
  const QDBusMessage home = Call("Home");
  ASSERT_EQ(home.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(home.arguments().first().toString(), u"/some/home");
}

// Sync answers when the program's sync has ended, and the program's loop runs meanwhile: a
// second call is served while the first waits.
TEST_F(BusServiceTest, SyncAnswersWhenTheSyncHasEnded) {
  // An asynchronous call with a 10-second timeout, so the test can keep working while the reply is
  // pending.
  QDBusPendingCall pending =
      client.asyncCall(QDBusMessage::createMethodCall(
                           QLatin1String(bus::kServiceName), QLatin1String(bus::kObjectPath),
                           QLatin1String(bus::kInterface), QStringLiteral("Sync")),
                       10000);
  // Waits until the service has handed its completion to the fixture.
  ASSERT_TRUE(QTest::qWaitFor([&] { return syncsAsked.size() == 1; }, 5000));
  // Home is answered while Sync is still pending, so the service does not block the event loop.
  EXPECT_EQ(Call("Home").arguments().value(0).toString(), u"/some/home");
  EXPECT_FALSE(pending.isFinished());

  // Calling the stored completion sends the reply: the success flag and the message, unchanged.
  syncsAsked[0](true, QStringLiteral("发送：3 个"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
  const QDBusMessage reply = pending.reply();
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments(), (QVariantList{true, QStringLiteral("发送：3 个")}));
}

// A program that holds its name on the bus but does not answer (its main thread is busy, as this
// one is while it waits below): the command line gives up after a while and says so.
TEST_F(BusServiceTest, TheCommandLineGivesUpOnAProgramThatDoesNotAnswer) {
  QProcess cli;
  // The command line is pointed at the private bus, where this test's service owns the name.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.Address());
  cli.setProcessEnvironment(environment);
  cli.start(QStringLiteral(QUELLORA_BINARY_DIR "/src/main/quellora-cli"),
            {QStringLiteral("--home"), FreshFolder(QStringLiteral("busy-program")),
             QStringLiteral("show")});
  // waitForFinished blocks this thread, so the service cannot answer. The command line must end
  // within 60 seconds, exit with 1 and report that the program does not answer, and no window
  // request arrives.
  ASSERT_TRUE(cli.waitForFinished(60000)) << "the command line waited for the program";
  const QString err = QString::fromUtf8(cli.readAllStandardError());
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_TRUE(err.contains(QStringLiteral("the program on the session bus does not answer")))
      << err.toStdString();
  EXPECT_EQ(shown, 0);
}

TEST_F(BusServiceTest, ASecondServiceFindsTheNameTakenAndLeavesNothingBehind) {
  // Same store and calendar, a different home, and empty callbacks.
  ReminderBusService other(
      ReminderBusWiring{store, calendar, clock, QStringLiteral("/other"), {}, {}, {}});
  QString problem;
  // The name is already owned, so Register fails with a problem text, while the first service
  // keeps answering with its own home.
  EXPECT_FALSE(other.Register(bus.Connect(QStringLiteral("second")), &problem));
  EXPECT_TRUE(problem.contains(u"another owner")) << problem.toStdString();
  EXPECT_EQ(Call("Home").arguments().value(0).toString(), u"/some/home");
}

TEST(BusRecordTest, EveryWrittenColumnSurvivesTheTrip) {
  // Sets every column the bus map carries. Converting the map back and again must give an equal
  // map, so each value is kept through the trip.
  ReminderRecord r;
  r.ksdate = DateTime::FromParts(2027, 3, 4, 5, 6, 7);
  r.jsdate = DateTime::FromParts(2027, 4, 4, 5, 6, 7);
  r.nlsj = QStringLiteral("2027-02-01-0");
  r.qzzx = 1;
  r.gjys = 45;
  r.tqsj = 2;
  r.cfsj = 10;
  r.txfs = ReminderMode::Loop;
  r.txrw = ReminderTask::Lock;
  r.txzt = 1;
  r.txjh = 3;
  r.txlx = QStringLiteral("类型");
  r.txbt = QStringLiteral("标题");
  r.txjm = 1;
  r.txnr = QStringLiteral("内容\n第二行");
  r.txyy = QStringLiteral("/a.wav");
  r.txwy = QStringLiteral("https://example.org");
  r.txcx = QStringLiteral("/bin/true");
  r.txgl = QStringLiteral("67");
  r.nltx = 1;
  r.txdz = 1;
  r.jmtx = 1;
  r.gzjd = 2;
  r.gbsj = 9;
  r.cfdw = LoopUnit{3};
  r.xhcs = 4;
  r.gqtx = 1;
  r.jjgz = WorkdayRule::WorkdaysOnly;
  r.cqqx = 30;
  r.hxdn = 1;
  r.tzfs = kShowAsNotification;
  const QVariantMap map = ReminderToBusMap(r);
  QString problem;
  const auto back = ReminderFromBusMap(map, &problem);
  ASSERT_TRUE(back.has_value()) << problem.toStdString();
  EXPECT_EQ(ReminderToBusMap(*back), map);
  EXPECT_EQ(map.value(QStringLiteral("ksdate")).toString(), u"2027-03-04 05:06:07");
  EXPECT_EQ(map.value(QStringLiteral("txrw")).toInt(), static_cast<int>(ReminderTask::Lock));
  // The map never carries id, because the store assigns it.
  EXPECT_FALSE(map.contains(QStringLiteral("id")));
  EXPECT_EQ(map.value(QStringLiteral("jjgz")).toInt(), 1);
  EXPECT_EQ(map.value(QStringLiteral("cqqx")).toInt(), 30);
  EXPECT_EQ(map.value(QStringLiteral("hxdn")).toInt(), 1);
  EXPECT_EQ(map.value(QStringLiteral("tzfs")).toInt(), kShowAsNotification);
  // A caller that knows nothing of the working-day rule, the lateness limit, the wake flag or
  // the display kind leaves them out: the reminder has none of them.
  QVariantMap older = map;
  // Without these four keys the record still parses and takes the defaults: no working-day rule,
  // no lateness limit, no wake flag, and the popup display kind.
  for (const char *later : {"jjgz", "cqqx", "hxdn", "tzfs"}) older.remove(QLatin1String(later));
  const auto withoutRule = ReminderFromBusMap(older, &problem);
  ASSERT_TRUE(withoutRule.has_value()) << problem.toStdString();
  EXPECT_EQ(withoutRule->jjgz, WorkdayRule::None);
  EXPECT_EQ(withoutRule->cqqx, 0);
  EXPECT_EQ(withoutRule->hxdn, 0);
  EXPECT_EQ(withoutRule->tzfs, kShowInPopup);
}

}  // namespace
}  // namespace quellora::test
