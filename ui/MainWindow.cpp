#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "app/TForm1.h"
#include "ui/ClassicFonts.h"
#include "ui/ClassicPanel.h"
#include "ui/PictureTools.h"
#include "ui/Pictures.h"
#include "ui/WidgetLook.h"

namespace zonbel::ui {

namespace {

constexpr QSize kClientSize(TForm1::ClientWidth, TForm1::ClientHeight);

struct Place {
  const char* name;
  QRect geometry;
  const char* hint = nullptr;
};

// In the order of the window's tab order, so Qt's focus chain starts out the same.
const Place kLabels[] = {
    {"Label6", {8, 16, 183, 16}}, {"Label2", {8, 40, 245, 16}}, {"Label3", {8, 64, 143, 16}},
    {"Label4", {8, 88, 201, 16}}, {"Label5", {8, 112, 170, 16}}, {"Label1", {8, 136, 96, 16}}};
const Place kOkButton{"BitBtn2", {224, 208, 201, 33}};
const Place kFields[] = {{"RingsToTrigger", {280, 8, 17, 24}},
                         {"Minutes", {280, 32, 17, 24}},
                         {"Number", {280, 56, 121, 24}, "20 Characters MAX"},
                         {"Seconds", {280, 80, 25, 24}},
                         {"Send", {280, 104, 121, 24}, "14 Characters MAX"},
                         {"WhichCom", {280, 128, 17, 24}, "1-8 Only"}};
const Place kTestButton{"BitBtn1", {8, 208, 201, 33}};
const Place kStatusLine{"Panel1", {8, 248, 417, 25}};
const Place kAbortButton{"BitBtn3", {153, 104, 153, 33}};
const Place kHelpPanel{"Memo1", {0, 0, 0, 0}, "Use Help from menu to hide"};  // sized by its control

template <class Widget>
Widget* place(QWidget& parent, const Place& where) {
  auto* widget = new Widget(&parent);
  widget->setObjectName(QString::fromLatin1(where.name));
  widget->setGeometry(where.geometry);
  if (where.hint) widget->setToolTip(QString::fromLatin1(where.hint));
  return widget;
}

QPushButton* button(QWidget& parent, const Place& where) {
  auto* pushButton = place<QPushButton>(parent, where);
  pushButton->setAutoDefault(false);
  return pushButton;
}

void purpleCaption(QPushButton& pushButton) {
  pushButton.setFont(SystemFont());
  SetButtonTextColour(pushButton, Colour(Classic16::Purple));
}

void withPicture(QPushButton& pushButton, const QImage& twoImages) {
  pushButton.setIcon(ButtonIcon(twoImages));
  pushButton.setIconSize(QSize(twoImages.width() / 2, twoImages.height()));
}

}  // namespace

MainWindow::MainWindow() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(QIcon(QPixmap::fromImage(PlugIcon())));
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(kClientSize);
  client->setFont(SystemFont());
  SetBackground(*client, Colour(Classic16::Blue));
  setCentralWidget(client);
  addLabels();
  button(*client, kOkButton);  // first in the tab order
  addFields();
  addButtons();
  addStatusLine();
  addHelpPanel();
}

void MainWindow::fixSize() {
  // The menu bar is laid out at its height for the window's width, which can exceed its
  // size hint by the line drawn under it: the client area must not lose its last row to it.
  const int menuHeight = std::max(menuBar()->heightForWidth(kClientSize.width()),
                                  menuBar()->sizeHint().height());
  setFixedSize(kClientSize.width(), kClientSize.height() + menuHeight);
}

void MainWindow::addLabels() {
  for (const Place& where : kLabels) {
    auto* label = place<QLabel>(clientArea(), where);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColour(*label, Colour(Classic16::Yellow));
    MarkSizedToText(*label);
  }
}

// Each label names its field, for screen readers as well.
void MainWindow::addFields() {
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    auto* field = place<QLineEdit>(clientArea(), kFields[i]);
    clientArea().findChild<QLabel*>(QString::fromLatin1(kLabels[i].name))->setBuddy(field);
  }
}

void MainWindow::addButtons() {
  auto* ok = findChild<QPushButton*>(QString::fromLatin1(kOkButton.name));
  purpleCaption(*ok);
  withPicture(*ok, CheckPicture());
  ok->setDefault(true);  // the look of the default button; Enter itself is EnterKey's
  purpleCaption(*button(clientArea(), kTestButton));
  withPicture(*button(clientArea(), kAbortButton), AbortPicture());
}

void MainWindow::addStatusLine() {
  auto* status = place<ClassicPanel>(clientArea(), kStatusLine);
  status->setAccessibleName(QStringLiteral("Status line"));
  status->setSingleBorder(true);
  status->setBevels(ClassicPanel::Bevel::Lowered, ClassicPanel::Bevel::None);
  status->setFont(SystemFont());
  SetBackground(*status, palette().color(QPalette::Disabled, QPalette::WindowText));
  SetTextColour(*status, Colour(Classic16::White));
}

void MainWindow::addHelpPanel() {
  auto* help = place<QPlainTextEdit>(clientArea(), kHelpPanel);
  help->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Scroll bars where the text does not fit, so that every line of it can be brought into view.
  help->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  help->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  help->setTabChangesFocus(true);
  help->hide();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (onClose) onClose();
}

}  // namespace zonbel::ui
