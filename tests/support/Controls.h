#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QObject>
#include <QWidget>

namespace quellora::test {

// Finds a control by its objectName below `parent` (or among all top-level widgets when parent is
// null). Fails the current test, naming the control, when it is missing.
template <typename T = QWidget>
T *FindControl(QObject *parent, const QString &name) {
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
  EXPECT_NE(found, nullptr) << "control not found: " << name.toStdString();
  return found;
}

// As FindControl, and also fails when the control is disabled.
template <typename T = QWidget>
T *FindEnabledControl(QObject *parent, const QString &name) {
  T *found = FindControl<T>(parent, name);
  if (found) {
    EXPECT_TRUE(found->isEnabled()) << "control disabled: " << name.toStdString();
  }
  return found;
}

}  // namespace quellora::test
