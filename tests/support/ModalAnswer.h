#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <functional>
#include <source_location>
#include <string>
#include <utility>

namespace quellora::test {

// Answers the next modal box that comes up while this object lives: `answer` gets the box once its
// own event loop runs. Nothing here can leave a test waiting on a box:
// - the box is looked for again and again until it shows, so a box that opens a moment later than
//   expected is still answered;
// - a box that is still up after `answer` is closed, and the test fails;
// - a box that does not come up within the time allowed fails the test at once, naming the box
//   waited for; a box that comes up after that is closed at once, so the test cannot hang on it.
// `expected` names the box in failure messages.
class ModalAnswer {
 public:
  ModalAnswer(QString expected, std::function<void(QWidget *box)> answer, int allowedMs = 10000,
              std::source_location where = std::source_location::current())
      : expected_(std::move(expected)),
        answer_(std::move(answer)),
        allowedMs_(allowedMs),
        where_(std::string(where.file_name()) + ":" + std::to_string(where.line())) {
    waited_.start();
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }
  ModalAnswer(const ModalAnswer &) = delete;
  ModalAnswer &operator=(const ModalAnswer &) = delete;

  ~ModalAnswer() {
    if (!answered_ && !failed_) {
      ADD_FAILURE() << "no modal box came up: waited for " << expected_.toStdString()
                    << " (asked at " << where_ << ")";
    }
  }

  bool Answered() const { return answered_; }

 private:
  void Look() {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    if (box.isNull()) {
      if (!failed_ && !answered_ && waited_.elapsed() > allowedMs_) {
        failed_ = true;
        ADD_FAILURE() << "no modal box came up within " << allowedMs_ << " ms: waited for "
                      << expected_.toStdString() << " (asked at " << where_ << ")";
      }
      return;
    }
    if (answered_ || failed_) {
      // A box nobody is waiting for would block the test until its time-out.
      ADD_FAILURE() << "an unexpected modal box came up: " << box->windowTitle().toStdString()
                    << " / " << box->objectName().toStdString() << " (after waiting for "
                    << expected_.toStdString() << " at " << where_ << ")";
      box->close();
      return;
    }
    answered_ = true;
    timer_.stop();  // the next box belongs to the next answer
    try {
      answer_(box);
    } catch (const std::exception &error) {  // nothing may pass through Qt's event loop
      ADD_FAILURE() << error.what() << " (answering " << expected_.toStdString() << " at " << where_
                    << ")";
    }
    if (!box.isNull() && box->isVisible()) {
      ADD_FAILURE() << "the answer did not close " << expected_.toStdString() << " (asked at "
                    << where_ << ")";
      box->close();
    }
  }

  QString expected_;
  std::function<void(QWidget *)> answer_;
  int allowedMs_;
  std::string where_;
  QElapsedTimer waited_;
  QTimer timer_;
  bool answered_ = false;
  bool failed_ = false;
};

}  // namespace quellora::test
