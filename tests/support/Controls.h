#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <source_location>
#include <stdexcept>
#include <string>

namespace quellora::test {

// Thrown by FindControl for a control that is not there. GoogleTest reports an exception that
// leaves a test as a failure of that test alone and goes on with the next one, so a renamed
// control fails the tests that use it and hides nothing else. Code that Qt's event loop runs (a
// timer answering a modal box) must catch it: it cannot pass through the loop.
class ControlMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds a control of type T by its objectName below `parent` (or among all top-level widgets when
// parent is null); never returns null. A missing control ends the current test with a failure
// naming it and the line that asked.
template <typename T = QWidget>
T *FindControl(QObject *parent, const QString &name,
               std::source_location where = std::source_location::current()) {
  T *found = nullptr;
  if (parent != nullptr) {
    found = parent->findChild<T *>(name);
  } else {
    for (QWidget *top : QApplication::topLevelWidgets()) {
      if (top->objectName() == name) {
        found = qobject_cast<T *>(top);
      } else if (!found) {
        found = top->findChild<T *>(name);
      }
      if (found) break;
    }
  }
  if (found == nullptr) {
    throw ControlMissing("control not found: " + name.toStdString() + " (" +
                         T::staticMetaObject.className() + ") asked at " + where.file_name() + ":" +
                         std::to_string(where.line()));
  }
  return found;
}

// As FindControl, and also fails (without ending the test) when the control is disabled.
template <typename T = QWidget>
T *FindEnabledControl(QObject *parent, const QString &name,
                      std::source_location where = std::source_location::current()) {
  T *found = FindControl<T>(parent, name, where);
  EXPECT_TRUE(found->isEnabled()) << "control disabled: " << name.toStdString() << " at "
                                  << where.file_name() << ":" << where.line();
  return found;
}

}  // namespace quellora::test
