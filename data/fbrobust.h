#pragma once
// Process-shared mutexes that survive the death of their holder (see
// fbrobust.cpp): every program linked with the data library has them.

namespace fb {

// True when this process's mutex functions are the robust ones, i.e. the
// engine loaded into it binds to them.
bool robustSharedMutexesInPlace();

} // namespace fb
