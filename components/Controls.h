#pragma once
// The control objects of the form library: label, edit, mask edit, button with picture,
// panel, memo, list box, and the main menu's items.
#include <functional>
#include <string>
#include <vector>

#include "Control.h"
#include "StringList.h"

namespace zonbel {

// A control that shows one line of text, its caption.
class CaptionedControl : public Control {
 public:
  CaptionedControl(Form& owner, std::string name, std::string caption)
      : Control(owner, std::move(name), false), caption_(std::move(caption)) {}
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);

 private:
  std::string caption_;
};

class Label : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
};

// The status line is a panel: one line of text, its caption.
class Panel : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
};

// A plain edit field: any text, no length limit of its own. Its text is single bytes of code
// page 1252, as the settings record holds it and the modem is sent it.
class Edit : public Control {
 public:
  Edit(Form& owner, std::string name) : Control(owner, std::move(name), true) {}
  virtual const std::string& Text() const { return text_; }
  virtual void setText(const std::string& text);

 protected:
  std::string text_;
};

// A mask edit field of one or two digit places. Its text is what it displays: a digit or the
// blank "_" in each place. Setting a text fits it to the places from the left: a digit or a
// blank ("_" or space) takes the next place, other characters are skipped, what is left over
// after the last place is dropped, and places left empty show "_".
class MaskEdit : public Edit {
 public:
  static constexpr char kBlank = '_';
  MaskEdit(Form& owner, std::string name, int places);
  int Places() const { return places_; }
  void setText(const std::string& text) override;

 private:
  int places_;
};

// A button with a picture (or a plain push button): caption and OnClick.
class Button : public Control {
 public:
  Button(Form& owner, std::string name, std::string caption)
      : Control(owner, std::move(name), true), caption_(std::move(caption)) {}
  const std::string& Caption() const { return caption_; }
  std::function<void()> OnClick;
  // The click itself; a mouse click moves the focus here first (see MouseClick).
  void Click() {
    if (OnClick) OnClick();
  }
  // What a mouse click does: the focus comes here, then the click.
  void MouseClick() {
    SetFocus();
    Click();
  }

 private:
  std::string caption_;
};

// A multi-line text: the help panel.
class Memo : public Control {
 public:
  Memo(Form& owner, std::string name) : Control(owner, std::move(name), true) {}
  const std::vector<std::string>& Lines() const { return lines_; }
  void setLines(std::vector<std::string> lines);
  int Width() const { return width_; }
  int Height() const { return height_; }
  void setWidth(int width);
  void setHeight(int height);

 private:
  std::vector<std::string> lines_;
  int width_ = 0;
  int height_ = 0;
};

// A list of text lines with at most one selected.
class ListBox : public Control {
 public:
  ListBox(Form& owner, std::string name) : Control(owner, std::move(name), true) {}
  const StringList& Items() const { return items_; }
  // Empties the list and adds every line, in order.
  void assignItems(const StringList& lines);
  int ItemIndex() const { return itemIndex_; }

 private:
  StringList items_;
  int itemIndex_ = -1;
};

// An item of the main menu: caption with its access key, an optional shortcut, OnClick.
class MenuItem {
 public:
  MenuItem(std::string name, std::string caption, std::string shortCut = {})
      : name_(std::move(name)), caption_(std::move(caption)), shortCut_(std::move(shortCut)) {}
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  const std::string& ShortCut() const { return shortCut_; }
  std::function<void()> OnClick;
  void Click() {
    if (OnClick) OnClick();
  }
  std::vector<MenuItem*> Items;  // the items of a top-level menu

 private:
  std::string name_;
  std::string caption_;
  std::string shortCut_;
};

}  // namespace zonbel
