// The timedemo's machine: a replay played as fast as it goes, with no window,
// no sound and no hand.
#pragma once

class Host;

// A host whose clock moves only by the waits it is asked for, at once.
Host& TimedemoHost();
