/*
 * Drives a WindowFader step by step by hand, finding its timers by the object names given to its
 * constructor, to check that a fade-out started during a fade-in goes down from the opacity
 * reached.
 */
#include "Controls.h"
#include "widgets/WindowFader.h"

#include <QSignalSpy>
#include <QTimer>

namespace quellora {
namespace {

using test::FindControl;

TEST(WindowFaderTest, AFadeOutDuringTheFadeInStartsFromTheOpacityReached) {
  QWidget window(nullptr, Qt::Window);
  WindowFader fader(&window, QStringLiteral("时钟1"), QStringLiteral("时钟2"));
  auto *fadeIn = FindControl<QTimer>(&window, QStringLiteral("时钟1"));
  auto *fadeOut = FindControl<QTimer>(&window, QStringLiteral("时钟2"));
  QSignalSpy fadedOut(&fader, &WindowFader::FadedOut);
  fader.SetOpacity(0);
  window.show();
  fader.FadeIn();
  EXPECT_TRUE(fadeIn->isActive());
  EXPECT_EQ(fadeIn->interval(), 50);
  // Each step moves 10 out of 255: three steps in from 0 give 30.
  for (int i = 0; i < 3; ++i) fader.FadeInStep();
  EXPECT_EQ(fader.Opacity(), 30);
  EXPECT_NEAR(window.windowOpacity(), 30 / 255.0, 0.005);

  fader.FadeOut();
  EXPECT_FALSE(fadeIn->isActive());
  EXPECT_TRUE(fadeOut->isActive());
  fader.FadeOutStep();
  fader.FadeOutStep();
  EXPECT_EQ(fader.Opacity(), 10);
  EXPECT_EQ(fadedOut.count(), 0);
  // The step that reaches 0 stops the fade-out timer and emits FadedOut, once.
  fader.FadeOutStep();
  EXPECT_EQ(fader.Opacity(), 0);
  EXPECT_EQ(window.windowOpacity(), 0.0);
  EXPECT_FALSE(fadeOut->isActive());
  EXPECT_EQ(fadedOut.count(), 1);
}

}  // namespace
}  // namespace quellora
