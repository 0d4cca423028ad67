// The one guard of the libraries' exports: no exception ever crosses into a caller of the DLL.
#pragma once

namespace plat {

// Runs an export body; an escaping exception answers the export's failure value.
template <typename R, typename F>
R Guarded(R failure, F&& body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace plat
