/*
 * Gives shared objects ids counting up from 1, with one mutex guarding table and counter. Closing
 * an id drops only the table's reference, so a caller still holding the object can finish with it.
 */
#include "bridge/resources.hpp"

namespace dv::bridge {

std::uint32_t Resources::add(std::shared_ptr<Resource> object) {
  std::lock_guard lock(mutex_);
  const auto rid = next_++;
  objects_[rid] = std::move(object);
  return rid;
}

std::shared_ptr<Resource> Resources::find(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  const auto it = objects_.find(rid);
  return it == objects_.end() ? nullptr : it->second;
}

bool Resources::close(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  return objects_.erase(rid) > 0;
}

}  // namespace dv::bridge
