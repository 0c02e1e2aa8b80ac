#pragma once
// The log window and the About window as the form library sees them.
#include "components/Controls.h"
#include "components/Form.h"

namespace zonbel {

// The log window: a list with a copy of the call log and an OK button that closes it.
class TForm2 : public Form {
 public:
  TForm2() : Form("Zonbel Log") { BitBtn2.OnClick = [this] { BitBtn2Click(); }; }
  void BitBtn2Click() { Close(); }

  ListBox ListBox1{*this, "ListBox1"};
  Button BitBtn2{*this, "BitBtn2", "OK"};
};

// The About window: name, version and a few words on the program; OK closes it.
class TAboutBox : public Form {
 public:
  TAboutBox() : Form("About Zonbel") { OKButton.OnClick = [this] { Close(); }; }

  Label ProductName{*this, "ProductName", "Zonbel "};
  Label Version{*this, "Version", "Version 2.0"};
  Label Comments{*this, "Comments",
                 "Watches your phone line and calls your pager after the phone has rung, "
                 "so that no message waits unheard."};
  Button OKButton{*this, "OKButton", "OK"};
};

}  // namespace zonbel
