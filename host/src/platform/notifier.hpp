#pragma once
#include <string>

namespace dv::platform {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Shows a system notification; failures are dropped. Main thread.
  virtual void show(const std::string& title, const std::string& body) = 0;
};

}  // namespace dv::platform
