#include "ui/ClassicLook.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include "ui/ClassicFonts.h"
#include "ui/ClassicStyle.h"
#include "ui/Pictures.h"

namespace zonbel::ui {

namespace {

// A style's own palette marks no colour as set, and Qt passes over a palette without set
// colours in favour of the platform's: copy every colour so that each one counts.
QPalette everyColourSet(const QPalette& colours) {
  QPalette set;
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      set.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                   colours.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
  return set;
}

}  // namespace

void InstallClassicLook() {
  LoadClassicFonts();
  if (QStyle* windows = QStyleFactory::create(QStringLiteral("Windows"))) {
    auto* classic = new ClassicStyle(windows);
    QApplication::setStyle(classic);
    // The style's own colours: grey faces, navy highlight, as the windows were drawn for.
    QApplication::setPalette(everyColourSet(classic->standardPalette()));
  }
  QApplication::setFont(SansSerifFont());
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(PlugIcon())));
}

}  // namespace zonbel::ui
