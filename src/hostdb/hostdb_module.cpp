// Placeholder so the module has a source until its subsystem is built.
