/*
 * Builds the log dialog: a list and an OK button at set places on a highlight-coloured ground. The
 * constructor settles the frame, size and font, then adds the two widgets under the object names
 * by which a form binding looks them up. Before a showing, beforeShowing puts the list back to its
 * start.
 */
#include "ui/LogWindow.h"

#include <QApplication>

#include "ui/ClassicFonts.h"
#include "ui/PictureTools.h"
#include "ui/Pictures.h"
#include "ui/WidgetLook.h"

namespace zonbel::ui {

namespace {
constexpr QSize kSize(435, 300);  // with the frame
constexpr QRect kListPlace(40, 24, 353, 201);
constexpr QRect kOkPlace(120, 232, 201, 33);
// Given to both the view and the model, so that the model's size hint agrees with the spacing the
// view uses.
constexpr int kItemHeight = 13;
}  // namespace

LogWindow::LogWindow(QWidget* parent)
    : ClassicDialog(parent, RememberedPlace::Keep::PositionAndSize, kSize) {
  // The form library's default frame: sizeable, with minimise and maximise boxes.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  resize(kSize);
  setFont(SansSerifFont());
  SetBackground(*this, palette().color(QPalette::Highlight));
  addList();
  addOkButton();
}

void LogWindow::addList() {
  list_ = new LogListView(kItemHeight, this);
  list_->setObjectName(QStringLiteral("ListBox1"));
  list_->setGeometry(kListPlace);
  // Long lines are not shortened with dots; the horizontal scroll bar reaches their ends.
  list_->setTextElideMode(Qt::ElideNone);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list's own colours are the window colours, not the highlight behind it.
  list_->setPalette(QApplication::palette());
  // Owned by the list, which the dialog owns in turn, so neither pointer needs deleting here.
  lines_ = new LogListModel(kItemHeight, list_);
  list_->setModel(lines_);
}

void LogWindow::addOkButton() {
  auto* ok = new QPushButton(this);
  ok->setObjectName(QStringLiteral("BitBtn2"));
  ok->setGeometry(kOkPlace);
  ok->setFont(SystemFont());
  SetButtonTextColour(*ok, Colour(Classic16::Purple));
  ok->setIcon(ButtonIcon(CheckPicture()));
  ok->setIconSize(QSize(18, 18));
  ok->setDefault(true);
}

void LogWindow::beforeShowing() {
  // This clears the current line as well as the selection, so the next cursor move starts from the
  // first row.
  list_->selectionModel()->clear();
  list_->scrollToTop();
  list_->setFocus();
}

}  // namespace zonbel::ui
