#pragma once
#include <stdexcept>

namespace dv::update {

// A failed update step; what() is the text handed to the console.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace dv::update
