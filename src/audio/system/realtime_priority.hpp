#pragma once
// Real-time scheduling for the audio thread, so that busy cores do not make
// its callbacks late.

namespace velorin {

// Asks the scheduler to run the calling thread first-in first-out at a low
// real-time priority (within the process's real-time limit when it has no
// privilege to exceed it). True when granted; a refusal changes nothing and
// says nothing. A system call: the audio callback makes it once, on its first
// call, and never again.
bool ask_realtime_scheduling();

}  // namespace velorin
