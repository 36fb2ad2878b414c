#pragma once

#include <QApplication>
#include <QFont>

namespace quellora::test {

// Sets the application's font for the life of the object, then gives the old one back. Widgets
// made meanwhile take it as the program's own would.
class ScopedApplicationFont {
 public:
  explicit ScopedApplicationFont(const QFont &font) : saved_(QApplication::font()) {
    QApplication::setFont(font);
  }
  ~ScopedApplicationFont() { QApplication::setFont(saved_); }
  ScopedApplicationFont(const ScopedApplicationFont &) = delete;
  ScopedApplicationFont &operator=(const ScopedApplicationFont &) = delete;

 private:
  QFont saved_;
};

// The interface font the program sets at start-up.
inline QFont ProgramFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(12);
  return font;
}

// A font small enough that every text fits the fixed six pixels a byte.
inline QFont SmallFont() {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(9);
  return font;
}

}  // namespace quellora::test
