#pragma once
// Small helpers for the look of one widget: its colours, and labels that take the width of
// their text as the form library's labels do.
#include <QColor>

class QWidget;

namespace zonbel::ui {

void SetBackground(QWidget& widget, const QColor& colour);
void SetTextColour(QWidget& widget, const QColor& colour);
void SetButtonTextColour(QWidget& widget, const QColor& colour);

// A label marked so takes the width of its text whenever its caption changes.
void MarkSizedToText(QWidget& label);
bool IsSizedToText(const QWidget& label);

}  // namespace zonbel::ui
