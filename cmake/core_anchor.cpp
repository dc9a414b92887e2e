// Keeps the core library non-empty while subsystem folders fill.
