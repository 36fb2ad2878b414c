/*
 * Gives a frameless window its drawn title strip and edges, built from six piece widgets that the
 * window owns. WindowChrome watches the window's resizes and lays the pieces and the registered
 * title buttons out again each time. A painter change reaches the pieces, the window's palette and
 * those graphic buttons that are children of the window at the time of the call, and is followed
 * by a relayout. The top-left piece drags the window with the left button through its drag_
 * member.
 */
#include "widgets/WindowChrome.h"

#include "widgets/GraphicButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quellora {

ChromePieceWidget::ChromePieceWidget(ChromePiece piece, const QString &objectName, QWidget *window)
    : QWidget(window), piece_(piece) {
  setObjectName(objectName);
}

void ChromePieceWidget::SetChromePainter(const ChromePainter *painter) {
  painter_ = painter;
  update();
}

void ChromePieceWidget::SetCaption(const QString &caption) {
  caption_ = caption;
  update();
}

void ChromePieceWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter_->PaintPiece(painter, rect(), piece_);
  // Only the middle piece draws the caption, and only when it has one.
  if (piece_ == ChromePiece::Middle && !caption_.isEmpty()) {
    // Regular weight: a bold caption would keep the bold CJK face resident for the whole run.
    QFont f = font();
    f.setPointSize(10);
    painter.setFont(f);
    painter.setPen(painter_->TitleTextColour());
    painter.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption_);
  }
}

void ChromePieceWidget::mousePressEvent(QMouseEvent *event) {
  // Only the top-left piece starts a drag, and only with the left button; other presses go to the
  // base handler.
  if (piece_ != ChromePiece::TopLeft || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  drag_.Press(window(), event);
  event->accept();
}

void ChromePieceWidget::mouseMoveEvent(QMouseEvent *event) {
  // The move is accepted whenever drag_ reports that it handled it; otherwise QWidget handles it.
  if (drag_.Move(window(), event)) {
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void ChromePieceWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (drag_.Release()) {
    event->accept();  // the release ends the drag and clicks nothing
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

// The chrome object and all six pieces are children of the window, so they go when it goes.
WindowChrome::WindowChrome(QWidget *window, const QString &caption)
    : QObject(window),
      window_(window),
      topLeft_(new ChromePieceWidget(ChromePiece::TopLeft, QStringLiteral("左上标签"), window)),
      middle_(new ChromePieceWidget(ChromePiece::Middle, QStringLiteral("中间标签"), window)),
      topRight_(new ChromePieceWidget(ChromePiece::TopRight, QStringLiteral("右上标签"), window)),
      leftEdge_(new ChromePieceWidget(ChromePiece::LeftEdge, QStringLiteral("左边标签"), window)),
      bottomEdge_(
          new ChromePieceWidget(ChromePiece::BottomEdge, QStringLiteral("底边标签"), window)),
      rightEdge_(
          new ChromePieceWidget(ChromePiece::RightEdge, QStringLiteral("右边标签"), window)) {
  window->setWindowFlag(Qt::FramelessWindowHint);
  window->setAutoFillBackground(true);
  // The filter catches the window's resizes so the pieces follow its size.
  window->installEventFilter(this);
  SetTitle(caption);
  // Setting the painter also fills in the palette and lays the pieces out for the first time.
  SetChromePainter(&PlainChrome());
}

void WindowChrome::SetChromePainter(const ChromePainter *painter) {
  painter_ = painter != nullptr ? painter : &PlainChrome();
  for (ChromePieceWidget *p : {topLeft_, middle_, topRight_, leftEdge_, bottomEdge_, rightEdge_}) {
    p->SetChromePainter(painter_);
  }
  // Only buttons already in the window are reached; a button created later keeps its own painter
  // until the next call.
  for (GraphicButton *b : window_->findChildren<GraphicButton *>()) b->SetChromePainter(painter_);
  QPalette pal = window_->palette();
  pal.setColor(QPalette::Window, painter_->WindowColour());
  pal.setColor(QPalette::WindowText, painter_->LabelTextColour());
  window_->setPalette(pal);
  Relayout();
}

void WindowChrome::SetTitle(const QString &caption) {
  // An empty caption is ignored, and the previous title stays.
  if (caption.isEmpty()) return;
  middle_->SetCaption(caption);
  window_->setWindowTitle(caption);
}

QString WindowChrome::Title() const { return middle_->Caption(); }

void WindowChrome::PlaceTitleButton(QWidget *button, int k) {
  titleButtons_.append({button, k});
  button->resize(kTitleButtonSize, kTitleButtonSize);
  Relayout();
}

void WindowChrome::Relayout() {
  const int w = window_->width();
  const int h = window_->height();
  const int t = kTitleHeight;
  topLeft_->setGeometry(0, 0, t, t);
  // The clamp keeps a window narrower than two corners from getting a negative width.
  middle_->setGeometry(t, 0, std::max(0, w - 2 * t), t);
  topRight_->setGeometry(w - t, 0, t, t);
  leftEdge_->setGeometry(0, t, kEdgeWidth, std::max(0, h - t));
  bottomEdge_->setGeometry(0, h - kEdgeWidth, w, kEdgeWidth);
  rightEdge_->setGeometry(w - kEdgeWidth, t, kEdgeWidth, std::max(0, h - t));
  for (ChromePieceWidget *p : {topLeft_, middle_, topRight_, leftEdge_, bottomEdge_, rightEdge_}) {
    // Raised after every layout so that the pieces stay above the window's other children.
    p->raise();
  }
  for (const auto &[button, k] : titleButtons_) {
    // Null entries in the list are skipped.
    if (!button) continue;
    // Slot k sits k button widths plus 3 + 3k pixels left of the right edge, so neighbouring slots
    // are 3 pixels apart and slot 1 ends 6 pixels in from the window's right edge.
    button->move(w - k * kTitleButtonSize - (3 + 3 * k), 5);
    button->raise();
  }
}

bool WindowChrome::eventFilter(QObject *watched, QEvent *event) {
  // The base filter's answer is returned, so the resize still reaches the window.
  if (watched == window_ && event->type() == QEvent::Resize) Relayout();
  return QObject::eventFilter(watched, event);
}

}  // namespace quellora
