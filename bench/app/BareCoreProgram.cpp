// The floor of the headless figures: a bare Qt Core program, the application object and its
// loop and nothing else, as the smallest a Qt program that waits can be. Ends by signal.
#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return app.exec();
}
