#pragma once

// Makes a termination request from outside (SIGTERM, as at logout, or SIGINT from a terminal) end
// the program the orderly way: the event loop quits, so the program's termination step runs.
// Call once, on the main thread, after the application object exists.
void quitOnTerminationSignals();
