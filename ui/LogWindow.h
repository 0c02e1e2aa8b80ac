#pragma once
// The log window: a list of the call log's lines and an OK button, on the highlight colour.
// Its widgets bear the names of the log form's controls (ListBox1, BitBtn2).
#include <QPushButton>

#include "ui/ClassicDialog.h"
#include "ui/LogListModel.h"
#include "ui/LogListView.h"

namespace zonbel::ui {

class LogWindow : public ClassicDialog {
 public:
  explicit LogWindow(QWidget* parent = nullptr);

  LogListView& list() { return *list_; }
  LogListModel& lines() { return *lines_; }

 protected:
  // Each showing opens on the first line, nothing selected, the list with the focus.
  void beforeShowing() override;

 private:
  void addList();
  void addOkButton();

  LogListView* list_ = nullptr;
  LogListModel* lines_ = nullptr;
};

}  // namespace zonbel::ui
