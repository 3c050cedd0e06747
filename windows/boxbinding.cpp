#include "windows/boxbinding.h"

ComboBoxState readBox(const QComboBox *box)
{
    ComboBoxState state;
    state.text = box->currentText();
    for (int index = 0; index < box->count(); ++index)
        state.items.append(box->itemText(index));
    return state;
}

void writeBox(QComboBox *box, const ComboBoxState &state)
{
    if (readBox(box).items != state.items) {
        box->clear();
        box->addItems(state.items);
    }
    // The box's current item follows its text, so that the arrow keys step on from the item shown,
    // or start at the first item when the text is none of them.
    const int shown = int(state.items.indexOf(state.text));
    if (box->currentIndex() != shown)
        box->setCurrentIndex(shown);
    writeText(box->lineEdit(), state.text);
}

void writeText(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}
