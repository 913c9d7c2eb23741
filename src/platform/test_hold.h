// A seam of the test build: holds the program at a named point (the first read of a file, the
// first write of a report, the report given its name) so that a whole-program test can act
// while the program stands there, without guessing at timing. Compiled in only where
// DUNEXA_TEST_HOLDS is defined (the test build); everywhere else the hold is an empty inline
// function that reads nothing.
//
// With DUNEXA_TEST_HOLD=<point>:<fifo> in its environment, the test build, the first time it
// reaches <point>, writes "<point>" and a line end into the fifo (waiting until the test reads
// it), then waits until the test writes to the fifo and closes it, and goes on.
#pragma once

namespace dunexa {

#ifdef DUNEXA_TEST_HOLDS
void HoldForTest(const char* point) noexcept;
#else
inline void HoldForTest(const char*) noexcept {}
#endif

}  // namespace dunexa
