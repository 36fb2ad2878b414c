// The smallest program that shows what the program shows first: one frameless window. With
// --text it also shows one line of Chinese in the program's interface font, which separates the
// cost of CJK text (font files, font database) from the cost of the program itself. With --tick
// it also wakes once a second and reads the local time, the least a program that checks the time
// every second does: the floor of the idle cost of such a program on the machine at hand.
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(400, 200);
  window.setWindowTitle(QStringLiteral("bare"));
  if (QApplication::arguments().contains(QStringLiteral("--text"))) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    auto *label = new QLabel(QStringLiteral("桌面提醒 · 日历 · 记事"), &window);
    label->move(40, 150);
  }
  QTimer tick;
  qint64 seconds = 0;
  if (QApplication::arguments().contains(QStringLiteral("--tick"))) {
    QObject::connect(&tick, &QTimer::timeout,
                     [&seconds] { seconds = QDateTime::currentDateTime().toSecsSinceEpoch(); });
    tick.start(1000);
  }
  window.show();
  return QApplication::exec();
}
