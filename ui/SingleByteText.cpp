#include "ui/SingleByteText.h"

#include <QLineEdit>
#include <QValidator>

#include "components/CodePage1252.h"

namespace zonbel::ui {

namespace {

class SingleByteValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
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
