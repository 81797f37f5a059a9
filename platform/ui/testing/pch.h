// Precompiled header of the window tests: the window layer's and the test
// programs' together (a target can reuse only one).
#include "platform/ui/pch.h"
#include "testsupport/pch.h"
