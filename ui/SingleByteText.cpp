/*
 * Converts between code page 1252 bytes and Qt text, and bases a line edit's validator on the same
 * conversion, so a field accepts just the text that ToSingleByte can turn into bytes.
 */
#include "ui/SingleByteText.h"

#include <QLineEdit>
#include <QList>
#include <QValidator>
#include <string>

#include "components/CodePage1252.h"

namespace zonbel {

QString FromSingleByte(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char byte : bytes) {
    // Where char is signed, byte 0xE9 is -23; the cast makes it 233 before the lookup.
    char32_t character = CharacterOf1252(static_cast<unsigned char>(byte));
    text.append(QString::fromUcs4(&character, 1));
  }
  return text;
}

std::optional<std::string> ToSingleByte(const QString& text) {
  const QList<uint> codes = text.toUcs4();
  const std::u32string characters(codes.begin(), codes.end());
  return ToSingleByte(characters);
}

}  // namespace zonbel

namespace zonbel::ui {

namespace {

class SingleByteValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Invalid, not Intermediate, makes the line edit refuse the change and emit inputRejected.
    return ToSingleByte(input) ? Acceptable : Invalid;
  }
};

}  // namespace

void AcceptSingleByteOnly(QLineEdit& field, std::function<void()> beep) {
  field.setValidator(new SingleByteValidator(&field));
  QObject::connect(&field, &QLineEdit::inputRejected, &field, [beep = std::move(beep)] {
    if (beep) beep();
  });
}

}  // namespace zonbel::ui
