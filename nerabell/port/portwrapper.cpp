#include "nerabell/port/portwrapper.h"
