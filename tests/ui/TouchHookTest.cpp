// A real key press or mouse click in the main window reaches the program once, and restarts
// the auto-confirm's five minutes.
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/TouchHook.h"
#include "tests/ui/UiFixture.h"

namespace zonbel::test {
namespace {

TEST(TouchHook, EachKeyAndClickInTheWindowIsReportedOnce) {
  QtEventLoop loop;
  QWidget window, elsewhere;
  auto* field = new QLineEdit(&window);
  auto* label = new QLabel(QStringLiteral("label"), &window);  // passes clicks to its parent
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  layout->addWidget(label);
  auto* otherField = new QLineEdit(&elsewhere);
  int touches = 0;
  ui::TouchHook hook(window, loop, [&touches] { ++touches; });
  window.show();
  elsewhere.show();
  struct Case {
    const char* what;
    std::function<void()> act;
    int touches;
  } cases[] = {
      {"a key in a field", [&] { QTest::keyClick(field, Qt::Key_A); }, 1},
      {"a click in a field", [&] { QTest::mouseClick(field, Qt::LeftButton); }, 1},
      {"a click on a label", [&] { QTest::mouseClick(label, Qt::LeftButton); }, 1},
      {"a double click", [&] { QTest::mouseDClick(field, Qt::LeftButton); }, 1},
      {"two keys, each handled before the next",
       [&] {
         QTest::keyClick(field, Qt::Key_B);
         QCoreApplication::processEvents();
         QTest::keyClick(field, Qt::Key_C);
       },
       2},
      {"a key in another window", [&] { QTest::keyClick(otherField, Qt::Key_A); }, 0},
  };
  for (const auto& c : cases) {
    touches = 0;
    c.act();
    QCoreApplication::processEvents();  // the report comes once the widget has the event
    EXPECT_EQ(touches, c.touches) << c.what;
  }
}

class Touching : public UiFixture {
 protected:
  void SetUp() override { start(); }
};

TEST_F(Touching, TypingInAFieldRestartsTheAutoConfirm) {
  form().AutoOKTicks = 4;  // the next tick would confirm
  auto& number = widget<QLineEdit>("Number");
  number.setFocus();
  QTest::keyClick(&number, Qt::Key_5);
  ASSERT_TRUE(waitFor([this] { return form().AutoOKTicks == 0; }));
  EXPECT_TRUE(form().AutoOK.Enabled());
  EXPECT_EQ(form().Number.Text(), "853-12125");
}

}  // namespace
}  // namespace zonbel::test
