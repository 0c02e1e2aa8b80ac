/*
 * Stores new property values and then calls changed(), so a listener that reads the control back
 * sees the new state. Setting an equal caption, text or size notifies nobody, while memo lines and
 * list items notify on every call.
 */
#include "Controls.h"

#include <cctype>

namespace zonbel {

void CaptionedControl::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed();
}

void Edit::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  changed();
}

MaskEdit::MaskEdit(Form& owner, std::string name, int places)
    : Edit(owner, std::move(name)), places_(places) {
  text_.assign(static_cast<std::size_t>(places_), kBlank);
}

void MaskEdit::setText(const std::string& text) {
  std::string fitted;
  for (char c : text) {
    if (static_cast<int>(fitted.size()) == places_) break;
    if (std::isdigit(static_cast<unsigned char>(c)))
      fitted += c;
    else if (c == kBlank || c == ' ')
      fitted += kBlank;
  }
  // With two places "7" becomes "7_", and "1:23" becomes "12".
  fitted.resize(static_cast<std::size_t>(places_), kBlank);
  Edit::setText(fitted);
}

void Memo::setLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  changed();
}

void Memo::setWidth(int width) {
  if (width == width_) return;
  width_ = width;
  changed();
}

void Memo::setHeight(int height) {
  if (height == height_) return;
  height_ = height;
  changed();
}

void ListBox::assignItems(const StringList& lines) {
  items_ = lines;
  // The old index would point into the former list, so nothing stays selected.
  itemIndex_ = -1;
  changed();
}

}  // namespace zonbel
