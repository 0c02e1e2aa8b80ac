#pragma once
// The application object: its title, the program file's path, message boxes, the exception
// display and modal showing of a window. Behind an interface so that a test answers a box or
// closes a window at a moment it chooses.
#include <exception>
#include <string>

namespace zonbel {

class Form;

enum class MessageIcon { None, Stop };

class Application {
 public:
  virtual ~Application() = default;

  // The full path of the program file, as the operating system reports the running program.
  virtual std::string ExeName() const = 0;
  // Shows a message box with one OK button and returns when it has been closed. The other
  // windows take no input meanwhile, but timers and modem events go on.
  virtual void MessageBox(const std::string& text, const std::string& caption,
                          MessageIcon icon) = 0;
  // Shows `form` modally and returns when it has been closed; events go on meanwhile.
  virtual void ShowModal(Form& form) = 0;
  // Ends the program with exit code 0 once the current handler has returned: no further
  // event is handled, the windows and their components are destroyed (closing the port).
  virtual void Terminate() = 0;

  // The program file's name without its folder and without everything from its first dot,
  // the first letter as it is and the rest in lower case.
  std::string Title() const;
  // The exception display: the title as caption, the message and a full stop, a stop icon.
  void ShowException(const std::exception& failure);
};

// The title rule on its own, for any program path (either kind of slash).
std::string TitleFromExeName(const std::string& exeName);

}  // namespace zonbel
