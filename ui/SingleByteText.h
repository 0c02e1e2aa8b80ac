#pragma once
// The edit fields' texts are single bytes of code page 1252, as the settings record and the
// modem take them; the widgets show them as characters. A character the code page does not
// have cannot be typed or pasted into a field: the key is refused with the fields' beep.
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLineEdit;

#include "components/CodePage1252.h"

namespace zonbel {

// Bytes of the code page as the characters they stand for.
QString FromSingleByte(const std::string& bytes);
// Characters as bytes of the code page; none when a character of `text` has no byte there.
std::optional<std::string> ToSingleByte(const QString& text);

}  // namespace zonbel

namespace zonbel::ui {

// Lets the field take only characters the code page has; `beep` sounds for a refused key.
void AcceptSingleByteOnly(QLineEdit& field, std::function<void()> beep);

}  // namespace zonbel::ui
