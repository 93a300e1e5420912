#pragma once
#include <functional>
#include <map>
#include <string>

#include "bridge/args.hpp"
#include "bridge/outcome.hpp"

namespace dv::bridge {

enum class Runs { on_main_thread, on_worker };

// The work of one call, made once its arguments are decoded.
using Task = std::function<Outcome()>;

struct Command {
  Runs runs = Runs::on_main_thread;
  // Decodes the arguments (throwing InvalidArgs) and returns the work.
  std::function<Task(const Args&)> prepare;
};

class Registry {
 public:
  void add(std::string name, Command command);
  const Command* find(const std::string& name) const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace dv::bridge
