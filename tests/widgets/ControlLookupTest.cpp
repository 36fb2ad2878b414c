#include "Controls.h"

#include <QLabel>
#include <QLineEdit>

namespace quellora {
namespace {

using test::ControlMissing;
using test::FindControl;

// A lookup that misses must end the test, not hand back a null pointer for the next line to
// crash the whole program on.
TEST(ControlLookupTest, AMissingControlEndsTheTestNamingIt) {
  QWidget window;
  auto *box = new QLineEdit(&window);
  box->setObjectName(QStringLiteral("密码框"));
  EXPECT_EQ(FindControl<QLineEdit>(&window, QStringLiteral("密码框")), box);

  const auto missing = [](const auto &lookUp) -> std::string {
    try {
      lookUp();
    } catch (const ControlMissing &e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_NE(missing([&] {
              FindControl<QLineEdit>(&window, QStringLiteral("原密码框"));
            }).find("control not found: 原密码框 (QLineEdit) asked at "),
            std::string::npos);
  // A control of another type is as missing as one of another name.
  EXPECT_NE(missing([&] {
              FindControl<QLabel>(&window, QStringLiteral("密码框"));
            }).find("control not found: 密码框 (QLabel)"),
            std::string::npos);
  EXPECT_NE(missing([] {
              FindControl(nullptr, QStringLiteral("没有这个窗口"));
            }).find("control not found: 没有这个窗口"),
            std::string::npos);
}

}  // namespace
}  // namespace quellora
