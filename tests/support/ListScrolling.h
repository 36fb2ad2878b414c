#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace quellora::test {

// For a list holding rows enough for its vertical scroll bar: a click on the cell of row 3 in
// `column` and a step down with the keyboard leave every column under its header.
inline void ExpectClickAndStepKeepColumnsInPlace(QTreeWidget *list, int column) {
  // The rows are laid out, then the scroll bar is shown in a call queued meanwhile.
  list->doItemsLayout();
  QCoreApplication::processEvents();
  ASSERT_TRUE(list->verticalScrollBar()->isVisible());
  const QModelIndex cell = list->model()->index(3, column);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
  EXPECT_EQ(list->currentIndex().row(), 3);
  // Moving on with the keyboard brings the current cell, in the clicked column, into view.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), 4);
  EXPECT_EQ(list->visualRect(list->model()->index(4, 0)).x(), 0);
  EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
}

// With the list scrolled to its end, `search` finds `hits` rows, which open at the first.
inline void ExpectSearchHitsOpenAtTheTop(QTreeWidget *list, int hits,
                                         const std::function<void()> &search) {
  list->scrollToBottom();
  QCoreApplication::processEvents();
  ASSERT_GT(list->verticalScrollBar()->value(), 0);
  search();
  QCoreApplication::processEvents();
  EXPECT_EQ(list->topLevelItemCount(), hits);
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

}  // namespace quellora::test
