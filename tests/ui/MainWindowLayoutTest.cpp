// The main window's look: its frame, every control's place, colours and hints, and the order
// in which Tab visits the controls.
#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "tests/ui/UiFixture.h"
#include "ui/ClassicFonts.h"
#include "ui/ClassicPanel.h"

namespace zonbel::test {
namespace {

// Takes the main window as it stands after start-up and compares its widgets, found by object
// name, with tables of expected places, colours, hints and texts. Two tests follow the focus, one
// along Qt's chain and one by pressing Tab. Later ones change the status line's caption through
// the form, then look at the accessible description, the paint events and the pixels on the
// screen. The last renders the labels into images at two scales.
class MainWindowLayout : public UiFixture {
 protected:
  void SetUp() override { start(); }
  QColor colour(const std::string& name, QPalette::ColorRole role) {
    // Reads the palette the widget holds, not what is painted.
    return widget(name).palette().color(role);
  }
};

// An expected rectangle, relative to the parent widget, so the menu bar's height does not enter
// into it.
struct Placed {
  const char* name;
  QRect geometry;
};

TEST_F(MainWindowLayout, EveryControlSitsAtItsPlaceInTheClientArea) {
  // Some of these overlap: the abort button reaches over the Send field, and the help panel covers
  // the whole 431 by 279 area. Both are hidden at start-up, but their geometry is set and is
  // checked all the same.
  const Placed layout[] = {
      {"RingsToTrigger", {280, 8, 17, 24}}, {"Minutes", {280, 32, 17, 24}},
      {"Number", {280, 56, 121, 24}},       {"Seconds", {280, 80, 25, 24}},
      {"Send", {280, 104, 121, 24}},        {"WhichCom", {280, 128, 17, 24}},
      {"BitBtn1", {8, 208, 201, 33}},       {"BitBtn2", {224, 208, 201, 33}},
      {"BitBtn3", {153, 104, 153, 33}},     {"Panel1", {8, 248, 417, 25}},
      {"Memo1", {0, 0, 431, 279}}};
  for (const Placed& control : layout)
    EXPECT_EQ(widget(control.name).geometry(), control.geometry) << control.name;
}

TEST_F(MainWindowLayout, LabelsSitLeftOfTheirFieldsAsWideAsTheirText) {
  const Placed labels[] = {{"Label6", {8, 16, 183, 16}}, {"Label2", {8, 40, 245, 16}},
                           {"Label3", {8, 64, 143, 16}}, {"Label4", {8, 88, 201, 16}},
                           {"Label5", {8, 112, 170, 16}}, {"Label1", {8, 136, 96, 16}}};
  for (const Placed& label : labels) {
    // Place and height have to fit with whatever font is there; the width is compared further down
    // on a condition.
    QRect place = widget(label.name).geometry();
    EXPECT_EQ(place.topLeft(), label.geometry.topLeft()) << label.name;
    EXPECT_EQ(place.height(), 16) << label.name;
    // The widths were laid out for the "System" font; a stand-in takes its own text's width.
    if (ui::HaveClassicFonts()) {
      EXPECT_EQ(place.width(), label.geometry.width()) << label.name;
    }
  }
}

TEST_F(MainWindowLayout, TheWindowHasAFixedClientAreaBelowItsMenuBar) {
  EXPECT_EQ(main().windowTitle(), "Zonbel for Windows");
  EXPECT_EQ(main().clientArea().size(), QSize(431, 279));
  // QRect's bottom() is the last row inside the rectangle, so the client area starts one below it.
  EXPECT_EQ(main().clientArea().geometry().top(), main().menuBar()->geometry().bottom() + 1);
  EXPECT_EQ(main().clientArea().geometry().bottom(), main().rect().bottom());  // no row cut
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(main().minimumSize(), main().maximumSize());
  EXPECT_TRUE(main().windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(main().windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(main().windowIcon().isNull());
}

TEST_F(MainWindowLayout, TheWindowIsCentredOnTheScreen) {
  QRect screen = main().screen()->availableGeometry();
  // Allows for the rounding of centres when a size is odd.
  EXPECT_LE((main().frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(MainWindowLayout, ColoursAreThoseOfTheLayout) {
  struct Coloured {
    const char* name;
    QPalette::ColorRole role;
    QColor colour;
  };
  const QColor yellow(255, 255, 0), purple(128, 0, 128);
  // The status line's background is compared with the application's own palette, so it has to
  // match the disabled text colour in use and not a fixed value.
  const Coloured colours[] = {{"ClientArea", QPalette::Window, QColor(0, 0, 255)},
                              {"Label6", QPalette::WindowText, yellow},
                              {"Label1", QPalette::WindowText, yellow},
                              {"BitBtn1", QPalette::ButtonText, purple},
                              {"BitBtn2", QPalette::ButtonText, purple},
                              {"Panel1", QPalette::WindowText, Qt::white},
                              {"Panel1", QPalette::Window,
                               QApplication::palette().color(QPalette::Disabled, QPalette::WindowText)}};
  for (const Coloured& expected : colours)
    EXPECT_EQ(colour(expected.name, expected.role), expected.colour) << expected.name;
}

TEST_F(MainWindowLayout, OnlyFourControlsHaveHints) {
  std::map<std::string, QString> hinted;
  // The search goes through children at any depth, so a hint on a widget missing from the expected
  // map fails the test as well.
  for (QWidget* child : main().clientArea().findChildren<QWidget*>())
    if (!child->toolTip().isEmpty()) hinted[child->objectName().toStdString()] = child->toolTip();
  std::map<std::string, QString> expected{{"Number", "20 Characters MAX"},
                                          {"Send", "14 Characters MAX"},
                                          {"WhichCom", "1-8 Only"},
                                          {"Memo1", "Use Help from menu to hide"}};
  EXPECT_EQ(hinted, expected);
}

TEST_F(MainWindowLayout, ButtonsShowTheirPicturesAndTheStatusLineItsCaption) {
  // Half the width of the picture: the check picture is 36 by 18 and holds a normal and a greyed
  // image side by side. Likewise the 32 by 16 abort picture gives 16 by 16.
  EXPECT_EQ(widget<QPushButton>("BitBtn2").iconSize(), QSize(18, 18));
  EXPECT_EQ(widget<QPushButton>("BitBtn3").iconSize(), QSize(16, 16));
  EXPECT_TRUE(widget<QPushButton>("BitBtn1").icon().isNull());
  EXPECT_EQ(widget<QPushButton>("BitBtn3").text(), "Abort Countdown");
  EXPECT_EQ(widget<ui::ClassicPanel>("Panel1").caption(), " Waiting For Set-Up");
}

TEST_F(MainWindowLayout, StartUpShowsTheSettingsAndHidesAbortAndHelp) {
  for (Control* control : form().SettingsControls())
    EXPECT_TRUE(widgetOf(*control).isVisible()) << control->Name();
  EXPECT_FALSE(widget("BitBtn3").isVisible());
  EXPECT_FALSE(widget("Memo1").isVisible());
  const std::pair<const char*, const char*> texts[] = {
      {"RingsToTrigger", "2"}, {"Minutes", "5"}, {"Number", "853-1212"},
      {"Seconds", "15"},       {"Send", "999-Time"}, {"WhichCom", "2"}};
  // displayText() includes the blanks of a mask, so a field that is not completely filled would
  // show up here.
  for (auto [name, text] : texts) EXPECT_EQ(widget<QLineEdit>(name).displayText(), text) << name;
}

TEST_F(MainWindowLayout, TheFocusChainFollowsTheTabOrder) {
  std::vector<std::string> chain;
  QWidget* start = &widget("BitBtn2");
  // The chain is a ring, so the walk ends on coming back to OK, which is therefore not in the
  // list. Widgets that Tab does not stop at are left out, but hidden controls stay in: BitBtn3 and
  // Memo1 appear here and not in the Tab test below.
  for (QWidget* next = start->nextInFocusChain(); next != start; next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) chain.push_back(next->objectName().toStdString());
  EXPECT_EQ(chain, (std::vector<std::string>{"RingsToTrigger", "Minutes", "Number", "Seconds",
                                             "Send", "WhichCom", "BitBtn1", "BitBtn3", "Memo1"}));
  EXPECT_EQ(widget("Panel1").focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowLayout, TabVisitsTheVisibleControlsFromOkAndComesRound) {
  ASSERT_EQ(QApplication::focusWidget(), &widget("BitBtn2"));  // first in the tab order
  std::vector<std::string> visited;
  // Eight presses: seven visit the other visible controls, and the eighth comes back to OK.
  for (int i = 0; i < 8; ++i) {
    press(Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"RingsToTrigger", "Minutes", "Number", "Seconds",
                                               "Send", "WhichCom", "BitBtn1", "BitBtn2"}));
  // The form's own idea of the active control has to have followed the widget focus.
  EXPECT_EQ(form().ActiveControl(), &form().BitBtn2);
}

TEST_F(MainWindowLayout, EachLabelNamesItsFieldForScreenReaders) {
  const std::pair<const char*, const char*> pairs[] = {
      {"Label6", "RingsToTrigger"}, {"Label2", "Minutes"}, {"Label3", "Number"},
      {"Label4", "Seconds"},        {"Label5", "Send"},    {"Label1", "WhichCom"}};
  for (auto [label, field] : pairs) {
    EXPECT_EQ(widget<QLabel>(label).buddy(), &widget(field)) << label;
    // Qt takes a field's accessible name from the label it is the buddy of, so a lost buddy would
    // also leave the field unnamed.
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(&widget(field));
    ASSERT_NE(named, nullptr) << field;
    EXPECT_EQ(named->text(QAccessible::Name), widget<QLabel>(label).text()) << field;
  }
}

TEST_F(MainWindowLayout, TheStatusLineIsNamedAndDescribedByItsCaption) {
  QWidget& status = widget("Panel1");
  EXPECT_EQ(status.accessibleName(), "Status line");
  EXPECT_EQ(status.accessibleDescription(), " Waiting For Set-Up");
  // The description has to follow the caption without the window being rebuilt.
  loop.dispatch([&] { form().Panel1.setCaption(" Waiting For A Call"); });
  EXPECT_EQ(status.accessibleDescription(), " Waiting For A Call");
}

// Paint events a widget receives: the rectangle of each.
class PaintedRects : public QObject {
 public:
  // Qt drops an event filter when the filter object is destroyed, so this may go before the widget
  // it watches.
  explicit PaintedRects(QWidget& widget) { widget.installEventFilter(this); }
  std::vector<QRect> rects;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
    // False lets the event go on to the widget; with true it would not be painted at all, and the
    // picture compared below would be stale.
    return false;
  }
};

// A new caption (the countdown's, every second) repaints inside the frame alone, and what the
// window then shows is the status line drawn whole with that caption.
TEST_F(MainWindowLayout, ANewCaptionRepaintsInsideTheStatusLinesFrameOnly) {
  ui::ClassicPanel& status = statusLine();
  // The frame takes 3 pixels on each side, so the 417 by 25 status line leaves 411 by 19 for the
  // caption.
  EXPECT_EQ(status.captionArea(), status.rect().adjusted(3, 3, -3, -3));
  PaintedRects painted(status);
  loop.dispatch([&] { form().Panel1.setCaption(" Dialout To Pager In 04:59"); });
  // The repaint is not immediate but comes as an event later, hence the wait before the rectangles
  // are looked at.
  ASSERT_TRUE(waitFor([&] { return !painted.rects.empty(); }));
  for (const QRect& rect : painted.rects)
    EXPECT_TRUE(status.captionArea().contains(rect)) << rect.width() << "x" << rect.height();
  // grabWindow counts from the window's corner, while the status line's own coordinates start
  // inside the client area.
  const QPoint at = status.mapTo(&main(), QPoint(0, 0));
  const QImage shown =
      main()
          .screen()
          ->grabWindow(main().winId(), at.x(), at.y(), status.width(), status.height())
          .toImage();
  // The first image is what partial repaints left on the screen, the second is drawn afresh, so
  // remains of the old caption would make them differ. Images in different formats do not compare
  // equal, so both are converted.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
            status.grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// Looks for an exact match of the colour and stops at the first pixel that has it.
bool hasColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

// On a screen scaled twice the text grows with the layout: each label draws each of its
// pixels as two by two, the very picture it draws at 96 dots per inch, enlarged.
TEST_F(MainWindowLayout, AtTwiceTheScaleEachLabelDrawsItsPixelsTwoByTwo) {
  if (!ui::HaveClassicFonts()) GTEST_SKIP() << "the look-alike fonts (fonts-wine) are missing";
  for (const char* name : {"Label6", "Label2", "Label3", "Label4", "Label5", "Label1"}) {
    QLabel& label = widget<QLabel>(name);
    // Draws the label into an image of scale times its size. The device pixel ratio makes the
    // label draw at its usual logical size, so a 143 by 16 label fills 286 by 32 pixels at scale
    // 2. Setting the ratio back to 1 leaves plain pixels to compare.
    auto drawn = [&label](int scale) {
      QImage image(label.size() * scale, QImage::Format_RGB32);
      image.setDevicePixelRatio(scale);
      label.render(&image);
      image.setDevicePixelRatio(1);
      return image;
    };
    const QImage once = drawn(1), twice = drawn(2);
    // If the corner is not yellow, yellow found elsewhere is the text and not a background of that
    // colour.
    ASSERT_NE(once.pixelColor(0, 0), QColor(255, 255, 0)) << name;  // blue around the text
    EXPECT_TRUE(hasColour(once, QColor(255, 255, 0))) << name << " shows no text";
    // The fast transformation repeats pixels without blending, so any smoothing in the label's own
    // drawing at scale 2 shows as a difference.
    EXPECT_EQ(twice, once.scaled(once.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        << name;
  }
}

}  // namespace
}  // namespace zonbel::test
