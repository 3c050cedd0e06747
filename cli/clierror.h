#pragma once

#include "contacts/inputerror.h"

// The one failure of the command-line companion: a wrong command line, or a file it cannot take.
// It is the input's failure of the layer below, so that what the bounded input and the codecs
// throw is caught, and shown, as the commands' own refusals are.
using CliError = InputError;
