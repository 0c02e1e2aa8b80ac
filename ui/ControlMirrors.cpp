/*
 * Ties each control to its widget in both directions. From control to widget, follow runs a
 * refresh at once and again on each change the control tells. From widget to control, Qt signals
 * hand edits and clicks to the event loop's dispatch. Since a change made on one side can come
 * back from the other, the text mirrors compare before they write. MirrorControl chooses the pair
 * by the control's type and throws when the widget is of another kind.
 */
#include "ui/ControlMirrors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <limits>
#include <optional>

#include "components/Errors.h"
#include "ui/ClassicPanel.h"
#include "ui/LogListModel.h"
#include "ui/SingleByteText.h"
#include "ui/WidgetLook.h"

namespace zonbel::ui {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// Runs `refresh` now and after every change of the control, as long as the widget lives.
template <class Widget, class Refresh>
void follow(Control& control, Widget& widget, Refresh refresh) {
  // The subscription is not withdrawn when the widget goes; the QPointer turns null then, and
  // later changes do nothing.
  auto guarded = [target = QPointer<Widget>(&widget), refresh] {
    if (target) refresh(*target);
  };
  control.subscribe(guarded);
  guarded();
}

void mirrorLabel(Label& label, QLabel& widget) {
  follow(label, widget, [&label](QLabel& target) {
    target.setText(text(label.Caption()));
    if (IsSizedToText(target)) target.resize(target.sizeHint().width(), target.height());
  });
}

void mirrorPanel(Panel& panel, ClassicPanel& widget) {
  follow(panel, widget, [&panel](ClassicPanel& target) { target.setCaption(text(panel.Caption())); });
}

// What the field displays is its text, a mask field's blanks included, in single bytes.
void mirrorEdit(Edit& edit, QLineEdit& widget, EventLoop& loop) {
  follow(edit, widget, [&edit](QLineEdit& target) {
    const QString shown = FromSingleByte(edit.Text());
    // While the user types, the field already shows the control's text; setting it again would
    // move the cursor to the end and lose the undo history.
    if (target.displayText() != shown) target.setText(shown);
  });
  // textEdited, unlike textChanged, is not sent for setText, so a refresh does not come back as
  // typing.
  QObject::connect(&widget, &QLineEdit::textEdited, &widget, [&edit, &widget, &loop] {
    std::optional<std::string> bytes = ToSingleByte(widget.displayText());
    // When the conversion gives nothing, the control keeps its last text.
    if (bytes) loop.dispatch([&edit, typed = *bytes] { edit.setText(typed); });
  });
}

// Qt's mask takes the blank character and a space typed into a place as a blank; here a
// place takes a digit and nothing else, so the field refuses them like any other key.
class DigitsOnly : public QObject {
 public:
  DigitsOnly(QLineEdit& field, std::function<void()> beep)
      : QObject(&field), beep_(std::move(beep)) {
    field.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // Keys without printable text, such as the arrows or Backspace, must pass or the field could
    // not be edited. A letter or a space is refused with a beep, "7" goes through.
    if (typed.isEmpty() || !typed.front().isPrint() || typed.front().isDigit()) return false;
    if (beep_) beep_();
    return true;
  }

 private:
  std::function<void()> beep_;
};

// Three places make the mask "000;" followed by the blank character.
void mirrorMaskEdit(MaskEdit& edit, QLineEdit& widget, const MirrorServices& services) {
  // In Qt's masks "0" is a digit that may stay blank ("9" would be a required one).
  widget.setInputMask(QString(edit.Places(), QLatin1Char('0')) + QLatin1String(";") +
                      QLatin1Char(MaskEdit::kBlank));
  // The field is the filter's parent and deletes it, so no pointer is kept.
  new DigitsOnly(widget, services.beep);
  // Digits pass the filter, so this beeps for input that the field itself turns down.
  QObject::connect(&widget, &QLineEdit::inputRejected, &widget, [beep = services.beep] {
    if (beep) beep();
  });
  // Comes after the mask is set, because the first refresh compares and sets the text as the mask
  // displays it.
  mirrorEdit(edit, widget, services.loop);
}

void mirrorPlainEdit(Edit& edit, QLineEdit& widget, const MirrorServices& services) {
  widget.setMaxLength(std::numeric_limits<int>::max());  // no limit of the field's own
  AcceptSingleByteOnly(widget, services.beep);
  mirrorEdit(edit, widget, services.loop);
}

void mirrorButton(Button& button, QPushButton& widget, EventLoop& loop) {
  follow(button, widget, [&button](QPushButton& target) { target.setText(text(button.Caption())); });
  // The widget is the connection's context, so the connection ends with it. The control is held by
  // reference and must outlive the widget.
  QObject::connect(&widget, &QPushButton::clicked, &widget,
                   [&button, &loop] { loop.dispatch([&button] { button.Click(); }); });
}

QString joined(const std::vector<std::string>& lines) {
  QStringList all;
  for (const std::string& line : lines) all << text(line);
  return all.join(QLatin1Char('\n'));
}

// Empty lines are kept: "a", an empty line and "b" give three entries, and an empty text gives one
// empty line. Joining the result gives the same text back, which the comparisons in mirrorMemo
// need.
std::vector<std::string> split(const QString& all) {
  std::vector<std::string> lines;
  for (const QString& line : all.split(QLatin1Char('\n'))) lines.push_back(line.toStdString());
  return lines;
}

// The help panel keeps what the user types in its control too, for as long as the program runs.
void mirrorMemo(Memo& memo, QPlainTextEdit& widget, EventLoop& loop) {
  follow(memo, widget, [&memo](QPlainTextEdit& target) {
    if (target.toPlainText() != joined(memo.Lines())) target.setPlainText(joined(memo.Lines()));
    target.resize(memo.Width(), memo.Height());
  });
  QObject::connect(&widget, &QPlainTextEdit::textChanged, &widget, [&memo, &widget, &loop] {
    // textChanged is also sent for the refresh's own setPlainText; equal text is therefore not
    // sent back to the control.
    if (widget.toPlainText() == joined(memo.Lines())) return;
    loop.dispatch([&] { memo.setLines(split(widget.toPlainText())); });
  });
}

void mirrorListBox(ListBox& list, QAbstractItemView& widget) {
  // The view must have its model before it is mirrored. The refresh keeps this pointer and guards
  // only the view, so the model must live as long as the view does.
  auto* lines = dynamic_cast<LogListModel*>(widget.model());
  if (!lines) throw ProgramError("The list " + list.Name() + " has no log model");
  follow(list, widget, [&list, lines](QAbstractItemView& target) {
    lines->showLines(list.Items(), target.font());
    target.scrollToTop();
  });
}

template <class Widget>
Widget& widgetAs(Control& control, QWidget& widget) {
  auto* fitting = dynamic_cast<Widget*>(&widget);
  if (!fitting) throw ProgramError("The widget of " + control.Name() + " does not fit it");
  return *fitting;
}

}  // namespace

void MirrorControl(Control& control, QWidget& widget, const MirrorServices& services) {
  // The order matters: a MaskEdit is also an Edit, so it must be tested first or it would be
  // mirrored without its mask.
  if (auto* label = dynamic_cast<Label*>(&control))
    mirrorLabel(*label, widgetAs<QLabel>(control, widget));
  else if (auto* panel = dynamic_cast<Panel*>(&control))
    mirrorPanel(*panel, widgetAs<ClassicPanel>(control, widget));
  else if (auto* mask = dynamic_cast<MaskEdit*>(&control))
    mirrorMaskEdit(*mask, widgetAs<QLineEdit>(control, widget), services);
  else if (auto* edit = dynamic_cast<Edit*>(&control))
    mirrorPlainEdit(*edit, widgetAs<QLineEdit>(control, widget), services);
  else if (auto* button = dynamic_cast<Button*>(&control))
    mirrorButton(*button, widgetAs<QPushButton>(control, widget), services.loop);
  else if (auto* memo = dynamic_cast<Memo*>(&control))
    mirrorMemo(*memo, widgetAs<QPlainTextEdit>(control, widget), services.loop);
  else if (auto* list = dynamic_cast<ListBox*>(&control))
    mirrorListBox(*list, widgetAs<QAbstractItemView>(control, widget));
  else
    throw ProgramError("No mirror for the control " + control.Name());
}

}  // namespace zonbel::ui
