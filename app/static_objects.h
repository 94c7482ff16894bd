// The program-wide objects that live for the whole run. The entry point runs
// their constructors in table order before the main routine; each constructor
// registers the exit function that frees its object.
#pragma once

void RunStaticConstructors();
