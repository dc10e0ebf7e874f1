// Vorlith: the main script the program runs at start-up.
