#pragma once

// Moved to contacts/; kept for the vCard and sync code until they include it from there.
#include "contacts/closeletters.h"
