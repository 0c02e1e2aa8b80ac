// The anchor of the window benches: a bare Qt 6 window, as small as a Qt program with a window
// gets: the application, a top-level widget with a label, shown, and the loop. Ends by signal.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(431, 300);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("A bare Qt window")));
  window.show();
  return app.exec();
}
