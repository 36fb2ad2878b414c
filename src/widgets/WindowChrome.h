#pragma once

#include "widgets/ChromePainter.h"
#include "widgets/WindowDrag.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace quellora {

// One piece of the drawn frame: a title piece (左上标签, 中间标签, 右上标签) or an edge
// (左边标签, 底边标签, 右边标签). The top-left piece drags the window; the middle piece shows the
// caption.
class ChromePieceWidget : public QWidget {
  Q_OBJECT
 public:
  ChromePieceWidget(ChromePiece piece, const QString &objectName, QWidget *window);
  void SetChromePainter(const ChromePainter *painter);
  void SetCaption(const QString &caption);
  QString Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  ChromePiece piece_;
  QString caption_;
  const ChromePainter *painter_ = &PlainChrome();
  WindowDrag drag_;
};

// Lays the title strip and the edges around a frameless window, keeps them in place when the
// window is resized, and hands the painter to every graphic button of the window. A skin applies
// itself by calling SetChromePainter again.
class WindowChrome : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTitleHeight = 25;
  static constexpr int kEdgeWidth = 2;
  static constexpr int kTitleButtonSize = 15;

  WindowChrome(QWidget *window, const QString &caption);

  void SetChromePainter(const ChromePainter *painter);
  const ChromePainter &Painter() const { return *painter_; }
  // Writes the caption into the title strip and the window title (empty keeps the caption).
  void SetTitle(const QString &caption);
  QString Title() const;
  // Places a title-strip button: k = 1 for the rightmost (关闭), 2 next to it, and so on.
  void PlaceTitleButton(QWidget *button, int k);
  void Relayout();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *window_;
  const ChromePainter *painter_ = &PlainChrome();
  ChromePieceWidget *topLeft_;
  ChromePieceWidget *middle_;
  ChromePieceWidget *topRight_;
  ChromePieceWidget *leftEdge_;
  ChromePieceWidget *bottomEdge_;
  ChromePieceWidget *rightEdge_;
  QList<QPair<QPointer<QWidget>, int>> titleButtons_;
};

}  // namespace quellora
