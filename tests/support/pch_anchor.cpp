// Gives the precompiled headers of the test programs a target of their own.
