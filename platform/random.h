// The one random source. Every draw the system makes goes through here, with the C library's
// contract: values in [0, RAND_MAX], reproducible after a seed. Tests can script the values.
#pragma once
#include <vector>

namespace platform {
namespace random {

int next();                   // like rand()
void seed(unsigned int s);    // like srand()
constexpr int kMax = 2147483647;   // RAND_MAX of the C library on this platform

}  // namespace random

namespace testing {

// Values handed out first, in order, before the generator is asked again.
void scriptRandom(const std::vector<int>& values);
void clearRandomScript();
int scriptedRandomLeft();

}  // namespace testing
}  // namespace platform
