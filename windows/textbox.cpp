#include "windows/textbox.h"

#include <limits>

void holdAnyLength(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
}
