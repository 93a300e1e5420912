#pragma once
// Long-lived host objects handed to the page as numeric ids.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace dv::bridge {

class Resource {
 public:
  virtual ~Resource() = default;
};

class Resources {
 public:
  std::uint32_t add(std::shared_ptr<Resource> object);

  // nullptr when the id is unknown or holds another kind of object.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t rid) const {
    return std::dynamic_pointer_cast<T>(find(rid));
  }

  bool close(std::uint32_t rid);

 private:
  std::shared_ptr<Resource> find(std::uint32_t rid) const;

  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, std::shared_ptr<Resource>> objects_;
};

}  // namespace dv::bridge
