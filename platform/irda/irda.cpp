#include "platform/irda/irda.h"
#include "platform/irda/backend.h"
