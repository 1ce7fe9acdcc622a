// Nothing to compile: the codes are constants. Keeps the platform library non-empty.
#include "platform/result_codes.h"
