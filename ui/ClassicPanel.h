#pragma once
// A panel as the form library draws one: an optional single border (a sunken edge), an outer
// and an inner bevel, the background and a one-line caption. Its colours are the palette's
// Window (background) and WindowText (caption).
#include <QString>
#include <QWidget>

namespace zonbel::ui {

class ClassicPanel : public QWidget {
 public:
  enum class Bevel { None, Lowered, Raised };

  explicit ClassicPanel(QWidget* parent = nullptr);

  void setSingleBorder(bool on);
  void setBevels(Bevel outer, Bevel inner);
  const QString& caption() const { return caption_; }
  void setCaption(const QString& caption);
  // Inside the border and the bevels: where the background and the caption are. A new caption
  // repaints this alone; the frame stays as it was drawn.
  QRect captionArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintFrame(class QPainter& painter) const;

  bool singleBorder_ = false;
  Bevel outer_ = Bevel::Raised;
  Bevel inner_ = Bevel::None;
  QString caption_;
};

}  // namespace zonbel::ui
