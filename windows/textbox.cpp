#include "windows/textbox.h"

#include <limits>

void HoldAnyLength(QLineEdit *box)
{
    box->setMaxLength(std::numeric_limits<int>::max());
}
