#pragma once
// Demo pictures made on the spot, so the seed ships no image files.
#include <string>

namespace dv::seed {

// A small PNG of one colour, stored without compression: enough for a demo
// picture that tells records apart.
std::string picture(unsigned char r, unsigned char g, unsigned char b);

}  // namespace dv::seed
