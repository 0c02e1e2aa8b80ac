/*
 * Lays out a small About dialog at fixed pixel positions. The constructor sets the frame, size,
 * font and background, then addPanel() makes the panel with its picture and hands it to
 * addTexts(), which puts three labels on it. The labels and the button get object names here but
 * no texts. Each widget has a parent, which deletes it.
 */
#include "ui/AboutWindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/ClassicFonts.h"
#include "ui/ClassicPanel.h"
#include "ui/PictureTools.h"
#include "ui/Pictures.h"
#include "ui/WidgetLook.h"

namespace zonbel::ui {

namespace {
constexpr QSize kClientSize(298, 213);
constexpr QRect kPanelPlace(8, 8, 281, 161);
// The picture and label places count from the panel's corner, the panel and button places from the
// window's: x 88 on the panel is 96 in the window.
constexpr QRect kPicturePlace(8, 8, 32, 32);
constexpr QRect kProductNamePlace(88, 16, 0, 13);  // as wide as its text
constexpr QRect kVersionPlace(88, 40, 0, 13);
constexpr QRect kCommentsPlace(8, 104, 265, 49);
constexpr QRect kOkPlace(152, 180, 138, 25);

QLabel* addLabel(QWidget& panel, const char* name, const QRect& place) {
  auto* label = new QLabel(&panel);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  // Plain text keeps Qt from reading markup into a text that happens to contain angle brackets.
  label->setTextFormat(Qt::PlainText);
  SetTextColour(*label, Colour(Classic16::Yellow));
  return label;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent)
    : ClassicDialog(parent, RememberedPlace::Keep::Position) {
  // A dialog frame: fixed size, a close box and nothing else.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientSize);
  setFont(SansSerifFont());
  SetBackground(*this, Colour(Classic16::Navy));
  addTexts(*addPanel());
  addOkButton();
}

ClassicPanel* AboutWindow::addPanel() {
  auto* panel = new ClassicPanel(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setGeometry(kPanelPlace);
  panel->setBevels(ClassicPanel::Bevel::Lowered, ClassicPanel::Bevel::Raised);
  SetBackground(*panel, Colour(Classic16::Blue));
  auto* picture = new QLabel(panel);
  picture->setObjectName(QStringLiteral("ProgramIcon"));
  picture->setGeometry(kPicturePlace);
  // Stretches the picture to its 32 by 32 place, whatever its own size.
  picture->setScaledContents(true);
  picture->setPixmap(QPixmap::fromImage(SkylinePicture()));
  return panel;
}

void AboutWindow::addTexts(QWidget& panel) {
  MarkSizedToText(*addLabel(panel, "ProductName", kProductNamePlace));
  MarkSizedToText(*addLabel(panel, "Version", kVersionPlace));
  QLabel* comments = addLabel(panel, "Comments", kCommentsPlace);
  comments->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Unlike the two labels above, this one keeps its size, so long text wraps within its 265
  // pixels.
  comments->setWordWrap(true);
}

void AboutWindow::addOkButton() {
  auto* ok = new QPushButton(this);
  ok->setObjectName(QStringLiteral("OKButton"));
  ok->setGeometry(kOkPlace);
  // Lets Enter press the button.
  ok->setDefault(true);
}

}  // namespace zonbel::ui
