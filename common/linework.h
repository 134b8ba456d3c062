#pragma once

#include <cstdint>
#include <functional>

// Work for the line. It runs on the line's thread with the port handle, the
// only place the library is called from, and returns what is then done with
// its results on the UI thread. It must not touch widgets or throw.
using LineWork = std::function<std::function<void()>(int32_t handle)>;
