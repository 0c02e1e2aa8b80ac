// The three windows' default buttons are painted to their full laid-out size: the black frame
// of a default button lies on the button's outermost pixels on all four sides.
#include <QImage>
#include <QPushButton>

#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

class DefaultButtons : public UiFixture {
 protected:
  void SetUp() override { start(); }
};

TEST_F(DefaultButtons, EachIsFramedOnItsOutermostPixels) {
  const std::pair<QPushButton*, QSize> buttons[] = {
      {windows->aboutWindow().findChild<QPushButton*>("OKButton"), {138, 25}},
      {windows->logWindow().findChild<QPushButton*>("BitBtn2"), {201, 33}},
      {&widget<QPushButton>("BitBtn2"), {201, 33}}};
  for (auto [button, size] : buttons) {
    ASSERT_TRUE(button->isDefault());
    const QImage painted = button->grab().toImage();
    ASSERT_EQ(painted.size(), size);
    const QColor frame = button->palette().shadow().color();
    const int right = size.width() - 1, bottom = size.height() - 1;
    const QPoint edges[] = {{0, 0},          {right, 0},          {0, bottom},
                            {right, bottom}, {right, bottom / 2}, {right / 2, bottom}};
    for (QPoint edge : edges)
      EXPECT_EQ(painted.pixelColor(edge), frame) << button->objectName().toStdString() << " at "
                                                 << edge.x() << "," << edge.y();
    // Inside the frame the bevel: not the frame's colour.
    EXPECT_NE(painted.pixelColor(1, 1), frame) << button->objectName().toStdString();
  }
}

}  // namespace
}  // namespace zonbel::test
