#pragma once
// The classic flat look (Qt's "Windows" style), with the default button's black frame drawn
// on the button's outermost pixels: the style's own frame stops one pixel short of the
// right and bottom edges, so a default button looked one pixel smaller than laid out.
#include <QProxyStyle>

class QStyleOptionButton;

namespace zonbel::ui {

class ClassicStyle : public QProxyStyle {
 public:
  explicit ClassicStyle(QStyle* windowsStyle) : QProxyStyle(windowsStyle) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  // The menu bar asks for its extension button's icon when it is made. Qt's own comes from an
  // image file, and reading one makes Qt load every image format plugin before the window's
  // first paint; this one is drawn.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  void drawDefaultButtonBevel(const QStyleOptionButton& button, QPainter& painter,
                              const QWidget* widget) const;
};

}  // namespace zonbel::ui
