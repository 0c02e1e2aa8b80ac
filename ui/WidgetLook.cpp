/*
 * Recolours a widget by changing one role in a copy of its palette, so its other roles stay, and
 * keeps the sized-to-text mark as a dynamic property on the widget itself.
 */
#include "ui/WidgetLook.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace zonbel::ui {

namespace {

constexpr const char* kSizedToText = "zonbelSizedToText";

void setColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette colours = widget.palette();
  colours.setColor(role, colour);
  widget.setPalette(colours);
}

}  // namespace

void SetBackground(QWidget& widget, const QColor& colour) {
  setColour(widget, QPalette::Window, colour);
  // Without this a child widget leaves its Window colour unpainted.
  widget.setAutoFillBackground(true);
}

void SetTextColour(QWidget& widget, const QColor& colour) {
  setColour(widget, QPalette::WindowText, colour);
}

void SetButtonTextColour(QWidget& widget, const QColor& colour) {
  setColour(widget, QPalette::ButtonText, colour);
}

void MarkSizedToText(QWidget& label) { label.setProperty(kSizedToText, true); }

// An unmarked label yields an invalid QVariant, which reads as false.
bool IsSizedToText(const QWidget& label) { return label.property(kSizedToText).toBool(); }

}  // namespace zonbel::ui
