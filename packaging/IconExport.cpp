// Writes the program's icon as the PNG files a desktop entry needs: the 32 x 32 drawing and
// its doubled and quadrupled pixels, which stay sharp.
//   zonbel_icon_export OUTPUT_FOLDER   ->  zonbel-32.png, zonbel-64.png, zonbel-128.png
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "ui/Pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");  // a build machine has no display
  QGuiApplication application(argc, argv);
  const QImage icon = zonbel::ui::PlugIcon();
  for (int scale : {1, 2, 4}) {
    const int size = icon.width() * scale;
    const std::string file = std::string(argv[1]) + "/zonbel-" + std::to_string(size) + ".png";
    if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(QString::fromStdString(file))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
