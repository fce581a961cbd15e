// Runs at the start of every portal page, in its top frame.
