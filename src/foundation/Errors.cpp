#include "foundation/Errors.h"
