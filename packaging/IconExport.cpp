// Writes the program's icon in the sizes a desktop needs: the 32 x 32 drawing at each size
// given (whole multiples keep their pixels sharp; others are smoothed) and as a scalable SVG,
// one rectangle per run of like pixels, which stays sharp at any size.
//   zonbel_icon_export OUTPUT_FOLDER SIZE...  ->  zonbel-SIZE.png ..., zonbel.svg
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/Pictures.h"

namespace {

QImage Sized(const QImage& icon, int size) {
  bool whole = size % icon.width() == 0;
  return icon.scaled(size, size, Qt::IgnoreAspectRatio,
                     whole ? Qt::FastTransformation : Qt::SmoothTransformation);
}

QString Svg(const QImage& icon) {
  QString svg = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                        "viewBox=\"0 0 %1 %2\" shape-rendering=\"crispEdges\">\n")
                    .arg(icon.width())
                    .arg(icon.height());
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width();) {
      QRgb colour = icon.pixel(x, y);
      int run = 1;
      while (x + run < icon.width() && icon.pixel(x + run, y) == colour) ++run;
      if (qAlpha(colour) != 0)
        svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" fill=\"#%4\"/>\n")
                   .arg(x)
                   .arg(y)
                   .arg(run)
                   .arg(colour & 0xFFFFFF, 6, 16, QChar('0'));
      x += run;
    }
  }
  return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER SIZE...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");  // a build machine has no display
  QGuiApplication application(argc, argv);
  const QImage icon = zonbel::ui::PlugIcon().convertToFormat(QImage::Format_ARGB32);
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    const std::string file = folder + "/zonbel-" + std::to_string(size) + ".png";
    if (!Sized(icon, size).save(QString::fromStdString(file))) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  QFile svg(QString::fromStdString(folder + "/zonbel.svg"));
  if (!svg.open(QIODevice::WriteOnly) || svg.write(Svg(icon).toUtf8()) < 0) {
    std::fprintf(stderr, "cannot write %s/zonbel.svg\n", folder.c_str());
    return 1;
  }
  return 0;
}
