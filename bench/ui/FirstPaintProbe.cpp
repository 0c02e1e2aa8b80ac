// Loaded into a Qt program with LD_PRELOAD, so that a program can be clocked from exec to its
// first paint without a line of its own for it: once the first widget has been painted and the
// loop has come round again, writes CLOCK_MONOTONIC in nanoseconds, as text, to the file
// descriptor that ZONBEL_FIRST_PAINT_FD names. The program and its anchor carry the same probe.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(int fd) : fd_(fd) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint || seen_) return false;
    seen_ = true;
    QTimer::singleShot(0, this, [this] {
      QCoreApplication::instance()->removeEventFilter(this);
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      char text[32];
      const int length =
          std::snprintf(text, sizeof text, "%lld\n",
                        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      [[maybe_unused]] const ssize_t written = ::write(fd_, text, static_cast<std::size_t>(length));
      ::close(fd_);
    });
    return false;
  }

 private:
  int fd_;
  bool seen_ = false;
};

void InstallProbe() {
  const char* fd = std::getenv("ZONBEL_FIRST_PAINT_FD");
  if (!fd || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaintProbe(std::atoi(fd)));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
